/*
 * Serves a host's calls on an effect process: chunk save, restore and compare for the controls
 * state, bypass, meters, clip indicators, stem names and I/O counts, each writing its answer
 * through an optional out pointer. The MIDI subclass opens and closes the direct-MIDI connection
 * and keeps its instance identifier in step with the group and with restored chunks. The RTAS
 * subclass sizes its port tables in Initialize, which must come before CreateAdaptor. It then
 * builds an adaptor whose static render callback finds the process in a lock-free table of live
 * processes and renders each block with denormals flushed. When it cannot render, it points the
 * outputs at a fallback instead.
 */
#include "HostPluginLibrary/Effects/EffectProcess.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "HostPluginLibrary/Effects/EffectGroup.h"
#include "HostPluginLibrary/Effects/EffectType.h"
#include "HostPluginLibrary/Utilities/HostUtilities.h"
#include "HostPluginLibrary/Effects/PortConnections.h"

namespace {

// Every getter writes its answer through this, so a host passing a null out pointer still gets the
// status code and nothing is written.
template <typename T>
void Put(T* out, T value)
{
    if (out)
    {
        *out = value;
    }
}

// The live real-time processes, read by the render callback on the audio thread without a lock:
// a slot holds a process from its initialisation to its release. They are kept as what they are,
// so that the callback, which finds them by the process the host's record names, needs no
// dynamic_cast (a walk over the whole class hierarchy) for every block.
const int kLiveSlots = 512;
// Static storage starts every slot null, so the table is empty before any process registers.
std::atomic<CEffectProcessRTAS*> liveProcesses[kLiveSlots];

// Claims the first empty slot with a compare-exchange, so two threads adding at once never take
// the same slot; false when all 512 slots are held.
bool AddLiveProcess(CEffectProcessRTAS* process)
{
    for (std::atomic<CEffectProcessRTAS*>& slot : liveProcesses)
    {
        CEffectProcessRTAS* empty = nullptr;
        if (slot.compare_exchange_strong(empty, process))
        {
            return true;
        }
    }
    return false;
}

// Walks every slot instead of stopping at the first match, so a process added twice is cleared
// from both slots; slots holding other processes fail the exchange and are untouched.
void RemoveLiveProcess(CEffectProcessRTAS* process)
{
    for (std::atomic<CEffectProcessRTAS*>& slot : liveProcesses)
    {
        CEffectProcessRTAS* held = process;
        slot.compare_exchange_strong(held, nullptr);
    }
}

// The live process that is the given one, or null.
CEffectProcessRTAS* FindLiveProcess(const CProcess* process)
{
    if (!process)
    {
        return nullptr;
    }
    for (const std::atomic<CEffectProcessRTAS*>& slot : liveProcesses)
    {
        // The acquire load pairs with the compare-exchange in AddLiveProcess, so the callback sees
        // a process published before it registered.
        CEffectProcessRTAS* live = slot.load(std::memory_order_acquire);
        // The upcast adjusts the live pointer to its CProcess base before comparing, because the
        // host's record names the process by that base address.
        if (live && static_cast<const CProcess*>(live) == process)
        {
            return live;
        }
    }
    return nullptr;
}

// Denormals are flushed while a block renders (FTZ and DAZ), and the caller's mode comes back.
class CDenormalGuard
{
public:
    // The saved mode is restored by the destructor, which also runs when Render throws, so the
    // caller's floating-point mode never stays changed.
    CDenormalGuard() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040); }
    ~CDenormalGuard() { _mm_setcsr(saved); }

private:
    unsigned int saved;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

CEffectProcess::CEffectProcess()
{
    chunkTypes.AddChunkType(CPlugInChunkTypes::kControlsStateID, CControlsStateChunk::kName,
                            CPlugInChunkTypes::kComputedSize);
}

CEffectProcess::~CEffectProcess()
{
}

CEffectType* CEffectProcess::GetEffectType() const
{
    return dynamic_cast<CEffectType*>(GetOwner());
}

void CEffectProcess::Initialize()
{
    // Without an effect type, counts, hold code, stem formats and side-input number keep the
    // values they had before this call.
    if (CEffectType* type = GetEffectType())
    {
        int16_t count = 0;
        type->GetNumInputs(0, &count);
        inputCount = count;
        type->GetNumOutputs(0, &count);
        outputCount = count;
        holdCode = type->GetHoldCode();
        type->GetStemFormats(&stemFormats);
        type->QueryCapability(5, &sideInputNumber);
    }
    // Attached before CreateControls, so meters the controls add are counted by GetNumMeters
    // below.
    meterCache.AttachMeterCache(&meterOwner, holdCode);
    CreateControls();
    // The arrays are made at least as large as the cache's meter count; the meter getters read
    // them only while that stays true.
    meterCount = std::max(meterCount, meterCache.GetNumMeters());
    if (meterCount > 0)
    {
        // Value-initialised (the trailing parentheses), so meters and clip flags read as zero
        // before the first fetch.
        meterValues.reset(new int32_t[static_cast<size_t>(meterCount)]());
        meterClips.reset(new uint8_t[static_cast<size_t>(meterCount)]());
    }
    CDSPProcess::Initialize();
    // Counts only controls that go into the state chunk: those excluded, such as a bypass
    // registered through SetBypassControlIndex, are left out.
    stateControlCount = GetControlCount() - controlsState.GetExcludedCount();
}

bool CEffectProcess::SetBypassControlIndex(int32_t control)
{
    // The index is kept even when the control is not discrete; only a discrete control with a
    // nonzero ID is also left out of the saved state, and only then is the answer true.
    bypassControlIndex = control;
    auto* discrete = dynamic_cast<CPluginControl_Discrete*>(GetControl(control));
    if (discrete && discrete->GetID() != 0)
    {
        controlsState.ExcludeControl(discrete->GetID());
        return true;
    }
    return false;
}

int32_t CEffectProcess::GetNumChunks(int32_t* out)
{
    // The controls-state chunk is counted only when OffersControlsState says so; GetChunkID uses
    // the same test so indices and count agree.
    Put<int32_t>(out, chunkTypes.GetNumChunks(OffersControlsState()));
    return 0;
}

int32_t CEffectProcess::GetChunkID(int32_t index, uint32_t* out)
{
    return chunkTypes.GetChunkID(index, OffersControlsState(), out);
}

int32_t CEffectProcess::GetChunkName(uint32_t id, unsigned char* out)
{
    return chunkTypes.GetChunkName(id, out);
}

int32_t CEffectProcess::GetChunkSize(uint32_t id, int32_t* out)
{
    if (id == CPlugInChunkTypes::kControlsStateID)
    {
        Put<int32_t>(out, controlsState.GetChunkSize(GetControlList()));
        return 0;
    }
    int32_t size = 0;
    if (chunkTypes.HasPlugInChunks() && chunkTypes.GetRegisteredSize(id, &size))
    {
        // A registered plug-in chunk's size is its payload plus the header, e.g. a payload of 100
        // bytes is reported as 100 + kChunkHeaderSize.
        Put<int32_t>(out, size + kChunkHeaderSize);
        return 0;
    }
    return CProcess::GetChunkSize(id, out);
}

int32_t CEffectProcess::GetChunk(uint32_t id, SFicPlugInChunk* chunk)
{
    if (id == CPlugInChunkTypes::kControlsStateID && chunk)
    {
        // The host allocated the record with the size it was told; nothing is written past it.
        size_t capacity = static_cast<size_t>(controlsState.GetChunkSize(GetControlList()));
        return controlsState.GetChunk(GetControlList(), chunk, capacity);
    }
    return CProcess::GetChunk(id, chunk);
}

bool CEffectProcess::ReadControlsState(const SFicPlugInChunk* chunk)
{
    return controlsState.ReadControlsState(chunk);
}

int32_t CEffectProcess::SetChunk(uint32_t id, SFicPlugInChunk* chunk)
{
    if (id != CPlugInChunkTypes::kControlsStateID)
    {
        // Chunk ids other than the controls state are accepted with success and change nothing.
        return 0;
    }
    if (!chunk || !ReadControlsState(chunk))
    {
        return kHostChunkNotSupported;  // damaged: nothing is restored
    }
    // Controls are numbered from 1 to the count inclusive; the bypass control is skipped so
    // restoring a setting never bypasses or un-bypasses the effect.
    for (int32_t i = 1; i <= GetControlCount(); ++i)
    {
        if (i != bypassControlIndex)
        {
            // Posted rather than set directly (false), like every control restored from a chunk.
            RestoreControl(i, false);
        }
    }
    return 0;
}

int32_t CEffectProcess::RestoreControl(int32_t control, bool setDirectly)
{
    int32_t value = 0;
    bool found = false;
    int32_t result = controlsState.GetStoredValue(GetControl(control), &value, &found);
    // A control with no stored value keeps its current value; that is not an error, so the stored
    // lookup's result (0) is returned.
    if (result != 0 || !found)
    {
        return result;
    }
    return setDirectly ? SetControlValue(control, value) : PostControlValue(control, value);
}

int32_t CEffectProcess::CompareChunk(SFicPlugInChunk* chunk, uint8_t* outEqual)
{
    uint8_t equal = 0;
    int32_t result = controlsState.CompareChunk(GetControlList(), bypassControlIndex, chunk, &equal);
    Put<uint8_t>(outEqual, equal);
    return result;
}

int32_t CEffectProcess::ClearClipIndicators()
{
    if (meterValues)
    {
        // Reads every meter (index -1) with the last argument true before the process's clip flag
        // is cleared.
        meterCache.GetMeterValues(CMeterCache::kHostReader, meterValues.get(), meterClips.get(), -1, nullptr, true);
    }
    SetClipFlag(0);
    return 0;
}

int32_t CEffectProcess::GetProcessName(char* out)
{
    CEffectType* type = GetEffectType();
    CEffectGroup* group = type ? dynamic_cast<CEffectGroup*>(type->GetGroup()) : nullptr;
    if (group)
    {
        // The path comes from the group of the effect type; without one the host gets an empty C
        // string.
        group->GetPlugInPath(out);
    }
    else if (out)
    {
        out[0] = 0;
    }
    return 0;
}

int32_t CEffectProcess::GetBypassControlIndex(int32_t* out)
{
    Put<int32_t>(out, bypassControlIndex);
    return 0;
}

int32_t CEffectProcess::GetBypass(int32_t, uint8_t* out)
{
    Put<uint8_t>(out, 0);
    // Index 0 means no bypass control: the effect reports not bypassed and success.
    if (bypassControlIndex == 0)
    {
        return 0;
    }
    int32_t value = 0;
    int32_t result = GetControlValue(bypassControlIndex, &value);
    // A non-negative control value reads as bypassed, so the two extremes written by SetBypass
    // read back as 1 and 0.
    Put<uint8_t>(out, value >= 0 ? 1 : 0);
    return result;
}

int32_t CEffectProcess::SetBypass(int32_t, bool bypass)
{
    if (bypassControlIndex == 0)
    {
        return 0;
    }
    // Bypass writes the largest int32 value, otherwise the smallest, so any control range maps
    // them to its ends.
    return SetControlValue(bypassControlIndex, bypass ? 2147483647 : -2147483647 - 1);
}

int32_t CEffectProcess::GetNumInputs(int16_t* out)
{
    Put<int16_t>(out, inputCount);
    return 0;
}

int32_t CEffectProcess::GetNumOutputs(int16_t* out)
{
    Put<int16_t>(out, outputCount);
    return 0;
}

int32_t CEffectProcess::ViewKeyDown(EventRecord* event, uint8_t* handled)
{
    uint8_t done = 0;
    // The base handler sees the key first; HandleUnhandledKey runs only when it left the key
    // unhandled.
    CProcess::ViewKeyDown(event, &done);
    if (done == 0)
    {
        done = HandleUnhandledKey(event) != 0 ? 1 : 0;
    }
    Put<uint8_t>(handled, done);
    return 0;
}

int32_t CEffectProcess::GetStemName(int32_t kind, unsigned char* out)
{
    auto found = stemNames.find(kind);
    if (found != stemNames.end() && out)
    {
        // Written as a Pascal string: one length byte, then at most 255 characters, with no
        // terminator; an unknown kind leaves out untouched.
        size_t length = std::min<size_t>(found->second.size(), 255);
        out[0] = static_cast<unsigned char>(length);
        std::memcpy(out + 1, found->second.data(), length);
    }
    return 0;
}

int32_t CEffectProcess::GetNumMeters(int32_t* out)
{
    Put<int32_t>(out, meterCache.GetNumMeters());
    return 0;
}

int32_t CEffectProcess::GetMeterValue(int32_t meter, int32_t* out)
{
    // Preset to 0, so a process without meter arrays, or with arrays smaller than the cache,
    // reports 0.
    Put<int32_t>(out, 0);
    if (meterValues && meterCount >= meterCache.GetNumMeters())
    {
        meterCache.GetMeterValues(CMeterCache::kHostReader, meterValues.get(), meterClips.get(), meter, out, false);
    }
    return 0;
}

int32_t CEffectProcess::GetMeterType(int32_t meter, char* out)
{
    SMeterEntry* entry = meterCache.GetMeterEntry(meter);
    Put<char>(out, entry ? static_cast<char>(entry->meterType) : 0);
    return 0;
}

int32_t CEffectProcess::CountMetersOfType(char type, int32_t* out)
{
    Put<int32_t>(out, meterCache.CountMetersOfKind(static_cast<uint8_t>(type)));
    return 0;
}

int32_t CEffectProcess::FindMeterOfType(char type, int32_t n, int32_t* out)
{
    Put<int32_t>(out, meterCache.FindMeterOfKind(static_cast<uint8_t>(type), n));
    return 0;
}

int32_t CEffectProcess::GetClipIndicator(uint8_t* out)
{
    // The clip flag is sticky: once set, the meters are not read again until ClearClipIndicators
    // resets it.
    uint8_t clip = GetClipFlag();
    if (clip == 0 && meterValues && meterCount >= meterCache.GetNumMeters())
    {
        meterCache.GetMeterValues(CMeterCache::kHostReader, meterValues.get(), meterClips.get(), -1, nullptr, false);
        for (int32_t i = 0; i < meterCache.GetNumMeters(); ++i)
        {
            // Any meter with a nonzero clip byte sets the indicator; the flag is stored so later
            // calls skip the meter read.
            clip = meterClips[i] != 0 ? 1 : clip;
        }
        SetClipFlag(clip);
    }
    Put<uint8_t>(out, clip);
    return 0;
}

int32_t CEffectProcess::ProcessExtH(int32_t* out)
{
    // No extra stems in this library: the list stays empty.
    Put<int32_t>(out, 0);
    return 0;
}

int32_t CEffectProcess::GetStemInfo(int32_t, SFicPlugInStemInfo*)
{
    return 0;
}

// ---------------------------------------------------------------------------------------------

CEffectProcessMIDI::CEffectProcessMIDI()
{
    AddChunkType(CPlugInChunkTypes::kMIDIConnectionID, CMIDIConnectionChunk::kName, CPlugInChunkTypes::kComputedSize);
}

CEffectProcessMIDI::~CEffectProcessMIDI()
{
}

CEffectGroupMIDI* CEffectProcessMIDI::GetMIDIGroup() const
{
    CEffectType* type = GetEffectType();
    return type ? dynamic_cast<CEffectGroupMIDI*>(type->GetGroup()) : nullptr;
}

int32_t CEffectProcessMIDI::BuildMIDIConnectionData()
{
    return midiChunk.BuildMIDIConnectionData(connected != 0, instanceID);
}

int32_t CEffectProcessMIDI::GetChunkSize(uint32_t id, int32_t* out)
{
    if (id != CPlugInChunkTypes::kMIDIConnectionID)
    {
        return CEffectProcess::GetChunkSize(id, out);
    }
    // Asked afresh every time, so that an opened or closed connection does not outgrow the record.
    lastMIDISize = midiChunk.GetChunkSize(connected != 0, instanceID);
    Put<int32_t>(out, lastMIDISize);
    return 0;
}

int32_t CEffectProcessMIDI::GetChunk(uint32_t id, SFicPlugInChunk* chunk)
{
    if (id != CPlugInChunkTypes::kMIDIConnectionID)
    {
        return CEffectProcess::GetChunk(id, chunk);
    }
    if (!chunk)
    {
        return kHostChunkNotSupported;
    }
    // A host that asks for the chunk without asking its size first gets a capacity computed now.
    if (lastMIDISize == 0)
    {
        lastMIDISize = midiChunk.GetChunkSize(connected != 0, instanceID);
    }
    return midiChunk.GetChunk(connected != 0, instanceID, chunk, static_cast<size_t>(lastMIDISize));
}

int32_t CEffectProcessMIDI::SetChunk(uint32_t id, SFicPlugInChunk* chunk)
{
    if (id != CPlugInChunkTypes::kMIDIConnectionID)
    {
        return CEffectProcess::SetChunk(id, chunk);
    }
    // Starts as the current id, so the id in use is the default if the read does not change it.
    int32_t restored = instanceID;
    int32_t result = midiChunk.ReadInstanceID(chunk, &restored);
    if (result != 0)
    {
        return result;  // damaged or without an id: the connection keeps its id
    }
    CEffectGroupMIDI* group = GetMIDIGroup();
    const int32_t previous = instanceID;
    if (!connected)
    {
        if (group)
        {
            // While not connected, the old id goes back to the group and the restored one is kept
            // for OpenMIDIConnection; the distinct result tells the host there was no live
            // connection to rename.
            group->ReleaseMIDIInstanceID(previous);
        }
        instanceID = restored;
        return kHostNoMIDIConnectionData;  // the id starts the next connection
    }
    // The connection's id moves whole or not at all: a shortage while its nodes take the new
    // name gives them the old id back, and the host hears that memory ran out.
    if (group)
    {
        group->MoveMIDIInstanceID(previous, &restored);
    }
    instanceID = restored;
    try
    {
        return SetInstanceID(&connection, instanceID);
    }
    catch (const std::bad_alloc&)
    {
        int32_t back = previous;
        if (group)
        {
            group->MoveMIDIInstanceID(instanceID, &back);
        }
        instanceID = back;
        // The nodes are renamed back to the old id before the shortage is passed on, so table and
        // id agree again.
        SetInstanceID(&connection, instanceID);
        throw;
    }
}

int32_t CEffectProcessMIDI::OpenMIDIConnection()
{
    if (CEffectGroupMIDI* group = GetMIDIGroup())
    {
        // The group hands out the id before registering, so the host sees the nodes named with it.
        group->AllocateMIDIInstanceID(&instanceID);
    }
    int32_t result = OpenMIDIClient(&connection, maxVersion, instanceID, nullptr);
    if (result == 0)
    {
        // Marked connected only when the host accepted one of the versions tried by
        // OpenMIDIClient.
        connected = 1;
    }
    return result;
}

int32_t CEffectProcessMIDI::CloseMIDIConnection()
{
    int32_t result = UnregisterDirectMIDIClient(ToHostWord(&connection));
    if (result == 0)
    {
        connected = 0;
        // Zeroed only when the host let the client go: interface version 0 then reads as not
        // connected and the node table is empty; a refused close keeps the connection as it was.
        std::memset(static_cast<void*>(&connection), 0, sizeof connection);
    }
    if (CEffectGroupMIDI* group = GetMIDIGroup())
    {
        // The id goes back to the group whatever the host answered.
        group->ReleaseMIDIInstanceID(instanceID);
    }
    return result;
}

int32_t CEffectProcessMIDI::CloseMIDIConnectionIfOpen()
{
    return connected ? CloseMIDIConnection() : 0;
}

// ---------------------------------------------------------------------------------------------

CEffectProcessRTAS::CEffectProcessRTAS()
{
}

CEffectProcessRTAS::~CEffectProcessRTAS()
{
    // Leaves the live table before the object goes, so the render callback cannot find a destroyed
    // process.
    RemoveLiveProcess(this);
}

void CEffectProcessRTAS::SetPortCapacity(int32_t count)
{
    // Ignored after Initialize, since the port arrays are already sized from it; a negative count
    // becomes 0.
    if (!initialised)
    {
        portCapacity = std::max(count, 0);
    }
}

void CEffectProcessRTAS::Initialize()
{
    CEffectProcess::Initialize();
    size_t entries = static_cast<size_t>(portCapacity);
    // Each of the four port tables has portCapacity entries, all zeroed; the scratch buffers below
    // hold kScratchSamples zeroed floats.
    inputBuffers.reset(new float*[entries]());
    outputBuffers.reset(new float*[entries]());
    inputConnections.reset(new HostWord[entries]());
    outputConnections.reset(new HostWord[entries]());
    ClearConnections(inputConnections.get(), outputConnections.get(), portCapacity, portCapacity);
    silence.reset(new float[kScratchSamples]());
    discard.reset(new float[kScratchSamples]());
    // Set last, so CreateAdaptor refuses until every table exists.
    initialised = 1;
}

void CEffectProcessRTAS::Free()
{
    // Leaves the live table first, so a block rendered meanwhile no longer finds this process
    // while its adaptor and tables are released.
    RemoveLiveProcess(this);
    adaptor.reset();
    inputBuffers.reset();
    outputBuffers.reset();
    inputConnections.reset();
    outputConnections.reset();
    CEffectProcess::Free();
}

bool CEffectProcessRTAS::IsLiveProcess(const CProcess* process)
{
    return FindLiveProcess(process) != nullptr;
}

int32_t CEffectProcessRTAS::IsInputConnected(int32_t port, uint8_t* out)
{
    // A capacity of 0 is passed when the table is not allocated (before Initialize or after Free),
    // so the helper sees no ports.
    return IsPortConnected(port, out, inputConnections.get(), inputConnections ? portCapacity : 0);
}

int32_t CEffectProcessRTAS::CanConnectOutput(int32_t port, uint8_t* out)
{
    return IsPortFree(port, out, outputConnections.get(), outputConnections ? portCapacity : 0);
}

int32_t CEffectProcessRTAS::IsOutputConnected(int32_t port, uint8_t* out)
{
    return IsPortConnected(port, out, outputConnections.get(), outputConnections ? portCapacity : 0);
}

int32_t CEffectProcessRTAS::ConnectInput(int32_t port, HostWord connection)
{
    // Side-input number 0 means there is none; otherwise connecting that port marks the side input
    // as connected.
    if (GetSideInputNumber() != 0 && port == GetSideInputNumber())
    {
        SetSideInputConnected();
    }
    return ConnectInputPort(port, connection, inputConnections.get(), inputConnections ? portCapacity : 0);
}

int32_t CEffectProcessRTAS::DisconnectInput(int32_t port)
{
    if (GetSideInputNumber() != 0 && port == GetSideInputNumber())
    {
        ClearSideInputConnected();
    }
    return DisconnectPort(port, inputConnections.get(), inputConnections ? portCapacity : 0);
}

int32_t CEffectProcessRTAS::ConnectOutput(int32_t port, HostWord connection)
{
    return ConnectOutputPort(port, connection, outputConnections.get(), outputConnections ? portCapacity : 0);
}

int32_t CEffectProcessRTAS::DisconnectOutput(int32_t port)
{
    return DisconnectPort(port, outputConnections.get(), outputConnections ? portCapacity : 0);
}

int32_t CEffectProcessRTAS::SetControlValue(int32_t control, int32_t value)
{
    int32_t bypassIndex = 0;
    GetBypassControlIndex(&bypassIndex);
    if (bypassIndex != 0 && control == bypassIndex)
    {
        // Mirrors the bypass state into an atomic the audio thread can read without a lock; only
        // positive values count, so the largest int32 value from SetBypass gives 1.
        bypassed.store(value > 0 ? 1 : 0, std::memory_order_relaxed);
    }
    return CProcess::SetControlValue(control, value);
}

int32_t CEffectProcessRTAS::GetLatencyShort(int16_t* out)
{
    // Reports zero latency.
    Put<int16_t>(out, 0);
    return 0;
}

int32_t CEffectProcessRTAS::GetStemName(int32_t kind, unsigned char* out)
{
    if (kind != 5)
    {
        return CEffectProcess::GetStemName(kind, out);
    }
    if (out)
    {
        char name[256] = {};
        // The incoming Pascal string's length byte is at most 255, so the copy fits the 256-byte
        // buffer and leaves a terminator for the hook.
        std::memcpy(name, out + 1, out[0]);
        GetStemNameHook(name);
        // Caps what the hook wrote at 255 characters, so the length fits the single length byte.
        name[255] = 0;
        size_t length = std::strlen(name);
        out[0] = static_cast<unsigned char>(length);
        std::memcpy(out + 1, name, length);
    }
    return 0;
}

int32_t CEffectProcessRTAS::GetStreamFormat(int16_t a, int16_t b, void* out)
{
    return GetDefaultStreamFormat(a, b, static_cast<SHostStreamFormat*>(out));
}

int32_t CEffectProcessRTAS::CheckStreamFormat(int16_t a, int16_t b, const void* format)
{
    return ::CheckStreamFormat(a, b, static_cast<const SHostStreamFormat*>(format));
}

int32_t CEffectProcessRTAS::CreateAdaptor(const SPlugInIdentity& identity)
{
    if (!initialised)
    {
        return kHostNullObject;
    }
    try
    {
        // The nothrow form yields null on allocation failure; codes the constructor throws as
        // int32 or int16 go back to the host as the result.
        adaptor.reset(new (std::nothrow) CAdaptorPlugIn(identity, this, inputConnections.get(),
                                                        outputConnections.get(), portCapacity, &RenderCallback));
    }
    catch (int32_t code)
    {
        adaptor.reset();
        return code;
    }
    catch (int16_t code)
    {
        adaptor.reset();
        return code;
    }
    // A full live table leaves the callback unable to find the process, so the adaptor is dropped
    // and the host hears out of memory.
    if (!adaptor || !AddLiveProcess(this))
    {
        adaptor.reset();
        return kHostOutOfMemory;
    }
    // Reached only when both the adaptor and the live slot exist.
    adaptor->Publish();
    return 0;
}

// Static and driven by the host's record, so the process is found through the live table, never
// through the record's pointer directly.
void CEffectProcessRTAS::RenderCallback(SHostPlugInInstance* instance, SHostRenderContext* context)
{
    const SAdaptorCustomData* data = GetAdaptorCustomData(instance);
    // The record comes from the host: its process is used only when it is one of ours, alive.
    CEffectProcessRTAS* process = data ? FindLiveProcess(data->process) : nullptr;
    if (!process)
    {
        if (data)
        {
            PointOutputsAtFallback(instance, *data, context);
        }
        return;
    }
    process->RenderBlock(instance, context, *data);
}

void CEffectProcessRTAS::RenderBlock(SHostPlugInInstance* instance, SHostRenderContext* context,
                                     const SAdaptorCustomData& data)
{
    customData = &data;
    renderContext = context;
    // Fills both buffer arrays from the instance and returns the number of inputs; outputs are
    // clamped to 0..portCapacity, so e.g. an output count of -3 renders none.
    int32_t inputs = CollectPortBuffers(instance, data, inputBuffers.get(), outputBuffers.get(), portCapacity);
    int32_t outputs = std::min(std::max(data.outputCount, 0), portCapacity);
    int32_t samples = GetAdaptorSampleCount(data, context);
    // A negative sample count renders nothing and goes to the fallback.
    bool renderable = samples >= 0;
    for (int32_t i = 0; i < inputs && renderable; ++i)
    {
        if (!inputBuffers[i])
        {
            // A missing channel reads as silence.
            renderable = samples <= kScratchSamples;
            // All missing inputs share one silent buffer, which only holds kScratchSamples
            // samples: with twice that many samples the block is not rendered.
            inputBuffers[i] = silence.get();
        }
    }
    for (int32_t j = 0; j < outputs && renderable; ++j)
    {
        if (!outputBuffers[j])
        {
            renderable = samples <= kScratchSamples;
            // Missing outputs share one scratch buffer whose contents are thrown away; the same
            // size limit applies.
            outputBuffers[j] = discard.get();
        }
    }
    bool rendered = false;
    if (renderable)
    {
        try
        {
            // The guard lives inside the try, so the mode is restored before any exception reaches
            // the catch.
            CDenormalGuard denormals;
            Render(inputBuffers.get(), outputBuffers.get(), samples);
            rendered = true;
        }
        catch (...)
        {
        }
    }
    if (rendered)
    {
        SetRenderedFlag(true);
    }
    else
    {
        PointOutputsAtFallback(instance, data, context);
    }
    // Cleared after every block, so neither pointer outlives the record and context the host
    // handed in.
    customData = nullptr;
    renderContext = nullptr;
}
