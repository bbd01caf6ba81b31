// The plug-in state chunk through the adapter. The input is a whole chunk record (the 56-byte
// header, then the text): it is applied to one equalizer instance, through ApplyChunk when its
// size field is its length and with only the input's bytes trusted otherwise. Whatever it left,
// a block renders to finite samples and the instance's own state chunk reads back.
#include <cstring>
#include <vector>

#include "fuzz/InstanceFuzzSupport.h"

using QuarnExt::RTASPlugin::CRTASEffectProcess;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRTASEffectProcess& process = QuarnFuzz::Process();
    int32_t sizeField = 0;
    if (size >= sizeof(sizeField))
        std::memcpy(&sizeField, data, sizeof(sizeField));
    if (size >= size_t(kChunkHeaderSize) && sizeField >= 0 && size_t(sizeField) == size)
    {
        // The record as the host hands it over, in memory of its own.
        std::vector<uint8_t> record(data, data + size);
        reinterpret_cast<SFicPlugInChunk*>(record.data())->fChunkID = CRTASEffectProcess::kStateChunkID;
        process.SetChunk(CRTASEffectProcess::kStateChunkID, reinterpret_cast<SFicPlugInChunk*>(record.data()));
        uint8_t equal = 0;
        process.CompareChunk(reinterpret_cast<SFicPlugInChunk*>(record.data()), &equal);
    }
    else
    {
        process.ApplyStateChunk(data, size);
        process.CompareStateChunk(data, size);
    }

    QuarnFuzz::RenderFinite(process);
    QuarnFuzz::CheckStateChunkRoundTrip(process);
    return 0;
}
