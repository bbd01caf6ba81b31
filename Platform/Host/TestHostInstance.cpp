/*
 * Puts one bundle and its processes behind a test-facing interface. CTestHostBundle loads the
 * bundle, installs the host callback, enables real-time process types and records the plug-in's
 * type code. CTestHostInstance creates a process of that type on the bundle's shared CTestHost and
 * attaches to the published plug-in in order to render it. Controls and chunks go through numbered
 * selectors that carry the type and process id. Each instance holds a reference to its bundle, so
 * the bundle must outlive it, and deleting an instance closes its editor before its process is
 * deleted.
 */
#include "Platform/Host/TestHostInstance.h"

#include <cstring>

#include "Platform/Host/Engine/HostEngine.h"

namespace Platform {
namespace {

// The host's selectors used here.
enum : uint32_t
{
    kGetTypeIDs = 6,
    kSetSampleRate = 7,
    kCreateProcess = 19,
    kDeleteProcess = 20,
    kGetNumControls = 40,
    kGetControlValue = 45,
    kGetNumChunks = 62,
    kGetChunkID = 63,
    kGetChunkSize = 65,
    kGetChunk = 66,
    kSetChunk = 67,
    kEnableProcessType = 91,
    kSetControlValue = 99,
    kGetControlDefaultValue = 109,
    kCompareChunk = 128,
    kGetControlNameOfLength = 131,
};

// The real-time kind of process types, which the host offers before it creates processes.
const int32_t kRealTimeTypes = 3;
// The first control whose name starts with this prefix marks where the input controls end.
const char kOutputPrefix[] = "OUT:";
// Where the instance's published custom data says whether it takes the host's block length:
// after its three pointers (process, input and output connections) and three longs.
const size_t kVariableBlockSizeOffset = 3 * sizeof(void*) + 3 * sizeof(int32_t);
const uint32_t kVariableBlockSizeGestalt = FourCharCode("vqta");

}  // namespace

// False clears the gestalt instead of setting it to 0.
void SetHostTakesAnyBlockLength(bool any)
{
    if (any)
    {
        CHostEngine::Get().SetGestalt(kVariableBlockSizeGestalt, 1);
    }
    else
    {
        CHostEngine::Get().ClearGestalt(kVariableBlockSizeGestalt);
    }
}

CTestHostBundle::CTestHostBundle(const std::string& bundlePath)
{
    // Stops at the first failing step; the type code is recorded only when the type-id query
    // succeeds.
    if (host.Load(bundlePath) != 0 || host.InstallHostCallback() != 0 ||
        host.Call(kEnableProcessType, kRealTimeTypes) != 0)
    {
        return;
    }
    uint32_t manufacturer = 0, plugin = 0, code = 0;
    if (host.Call(kGetTypeIDs, 1, &manufacturer, &plugin, &code) == 0)
    {
        type = code;
    }
}

CTestHostBundle::~CTestHostBundle()
{
    // Unload does nothing once bundle is null, so the CTestHost destructor's own unload after this
    // one is harmless.
    host.Unload();
}

bool CTestHostBundle::SetSampleRate(int32_t rate) const
{
    return host.Call(kSetSampleRate, rate) == 0;
}

// The zeroed fallback block holds kMaxBlock floats and is passed to every render.
CTestHostInstance::CTestHostInstance(const CTestHostBundle& bundle) : bundle(bundle), fallback(kMaxBlock, 0.0f)
{
    int32_t created = 0;
    // A created id of 0 counts as failure, just like a non-zero selector result.
    if (!bundle.IsOpen() || bundle.GetHost().Call(kCreateProcess, bundle.GetType(), &created) != 0 || created == 0)
    {
        return;
    }
    id = created;
    // A host that runs out of memory while it sets the instance up deletes the process it made:
    // no destructor would.
    try
    {
        // A throwing constructor runs no destructor, so the catch below deletes the process
        // itself.
        editor.reset(new CTestHostEditor(bundle.GetHost(), bundle.GetType(), id));
        void* plugIn = CHostPlugInInstance::FindPlugIn(id, bundle.GetType());
        // channels and variableBlockSize are set only when the input and output counts match.
        if (plugIn && instance.Attach(plugIn) && instance.GetInputCount() == instance.GetOutputCount())
        {
            channels = instance.GetInputCount();
            int32_t variable = 0;
            // On a 64-bit build the offset is 3*8 + 3*4 = 36 bytes; memcpy reads the value without
            // assuming alignment.
            std::memcpy(&variable, static_cast<const char*>(instance.GetCustomData()) + kVariableBlockSizeOffset,
                        sizeof variable);
            variableBlockSize = variable != 0;
        }
    }
    catch (...)
    {
        DeleteProcess();
        throw;
    }
}

CTestHostInstance::~CTestHostInstance()
{
    DeleteProcess();
}

void CTestHostInstance::DeleteProcess()
{
    // The editor goes first, so its close sends a null port while the process still exists.
    editor.reset();
    if (id != 0)
    {
        bundle.GetHost().Call(kDeleteProcess, bundle.GetType(), id);
        // Zeroing id makes a later call skip the delete.
        id = 0;
    }
}

int32_t CTestHostInstance::GetControlCount() const
{
    int16_t count = 0;
    // The selector's result is ignored, so a failed query reads as 0 controls.
    bundle.GetHost().Call(kGetNumControls, bundle.GetType(), id, &count);
    return count;
}

int32_t CTestHostInstance::GetInputControlCount() const
{
    const int32_t count = GetControlCount();
    for (int32_t control = 1; control <= count; ++control)
    {
        unsigned char name[260] = {};
        int16_t length = 0;
        // Controls are numbered from 1, and the name comes back as a length-prefixed string of at
        // most 31 characters.
        bundle.GetHost().Call(kGetControlNameOfLength, bundle.GetType(), id, control, name, 31,
                              FourCharCode("PcTL"), &length);
        // Example: if control 5 is the first named "OUT:…", this returns 4. The length check keeps
        // short names from matching bytes past their end.
        if (name[0] >= sizeof kOutputPrefix - 1 && std::memcmp(name + 1, kOutputPrefix, sizeof kOutputPrefix - 1) == 0)
        {
            return control - 1;
        }
    }
    return count;
}

int32_t CTestHostInstance::GetControl(int32_t control) const
{
    int32_t value = 0;
    bundle.GetHost().Call(kGetControlValue, bundle.GetType(), id, control, &value);
    return value;
}

int32_t CTestHostInstance::GetDefault(int32_t control) const
{
    int32_t value = 0;
    bundle.GetHost().Call(kGetControlDefaultValue, bundle.GetType(), id, control, &value);
    return value;
}

bool CTestHostInstance::SetControl(int32_t control, int32_t value) const
{
    return bundle.GetHost().Call(kSetControlValue, bundle.GetType(), id, control, value) == 0;
}

std::vector<int32_t> CTestHostInstance::GetInputControls() const
{
    std::vector<int32_t> values;
    const int32_t count = GetInputControlCount();
    for (int32_t control = 1; control <= count; ++control)
    {
        values.push_back(GetControl(control));
    }
    return values;
}

bool CTestHostInstance::Render(float* const* inputs, float* const* outputs, int frames)
{
    // The frame limit matches the size of the fallback block.
    if (!IsValid() || frames < 0 || frames > kMaxBlock)
    {
        return false;
    }
    // Ports are inputs then outputs: with 2 channels, inputs are ports 0 and 1 and outputs ports 2
    // and 3.
    for (int channel = 0; channel < channels; ++channel)
    {
        instance.SetPortBuffer(channel, inputs[channel]);
        instance.SetPortBuffer(channels + channel, outputs[channel]);
    }
    instance.Render(frames, fallback.data());
    for (int channel = 0; channel < channels; ++channel)
    {
        // A routine that replaced an output pointer has not written into the caller's buffer, so
        // the render reports failure.
        if (instance.GetPortBuffer(channels + channel) != outputs[channel])
        {
            return false;
        }
    }
    return true;
}

std::vector<uint32_t> CTestHostInstance::GetChunkIDs() const
{
    std::vector<uint32_t> ids;
    int32_t count = 0;
    bundle.GetHost().Call(kGetNumChunks, bundle.GetType(), id, &count);
    // Chunks are indexed from 1; an index whose id query fails is skipped, so the list can be
    // shorter than the count.
    for (int32_t index = 1; index <= count; ++index)
    {
        uint32_t chunkID = 0;
        if (bundle.GetHost().Call(kGetChunkID, bundle.GetType(), id, index, &chunkID) == 0)
        {
            ids.push_back(chunkID);
        }
    }
    return ids;
}

std::vector<uint8_t> CTestHostInstance::SaveChunk(uint32_t chunkID) const
{
    int32_t size = 0;
    // The size must leave room for data after the header.
    if (bundle.GetHost().Call(kGetChunkSize, bundle.GetType(), id, chunkID, &size) != 0 || size <= kChunkHeaderSize)
    {
        return {};
    }
    // The host's part of the header: the size it offers and the id.
    std::vector<uint8_t> record(static_cast<size_t>(size), 0);
    SFicPlugInChunk header = {};
    header.fSize = size;
    header.fChunkID = chunkID;
    // Only the header's size and id fields are filled before the instance writes the rest.
    std::memcpy(record.data(), &header, static_cast<size_t>(kChunkHeaderSize));
    if (bundle.GetHost().Call(kGetChunk, bundle.GetType(), id, chunkID,
                              reinterpret_cast<SFicPlugInChunk*>(record.data())) != 0)
    {
        return {};
    }
    int32_t filled = 0;
    // The instance writes the size it actually filled into the record's first four bytes. Example:
    // with 100 offered and 60 filled, the record is cut to 60; a fill above 100 is rejected.
    std::memcpy(&filled, record.data(), sizeof filled);
    if (filled <= kChunkHeaderSize || filled > size)
    {
        return {};
    }
    record.resize(static_cast<size_t>(filled));
    return record;
}

int32_t CTestHostInstance::RestoreChunk(uint32_t chunkID, const std::vector<uint8_t>& chunk) const
{
    // Copied because the selector takes a non-const pointer, so the caller's chunk is left
    // unchanged.
    std::vector<uint8_t> record = chunk;
    return static_cast<int32_t>(bundle.GetHost().Call(kSetChunk, bundle.GetType(), id, chunkID,
                                                      reinterpret_cast<SFicPlugInChunk*>(record.data())));
}

bool CTestHostInstance::CompareChunk(const std::vector<uint8_t>& chunk) const
{
    std::vector<uint8_t> record = chunk;
    // A match needs both a successful call and a non-zero answer byte.
    uint8_t equal = 0;
    return bundle.GetHost().Call(kCompareChunk, bundle.GetType(), id, reinterpret_cast<SFicPlugInChunk*>(record.data()),
                                 &equal) == 0 &&
           equal != 0;
}

}  // namespace Platform
