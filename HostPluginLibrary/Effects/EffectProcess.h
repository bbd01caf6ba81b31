#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HostPluginLibrary/Adaptors/AdaptorPlugIn.h"
#include "HostPluginLibrary/Chunks/ControlsStateChunk.h"
#include "HostPluginLibrary/Processes/DSPProcess.h"
#include "HostPluginLibrary/Effects/EffectMIDINode.h"
#include "HostPluginLibrary/Chunks/MIDIConnectionChunk.h"
#include "HostPluginLibrary/Effects/MeterCache.h"
#include "HostPluginLibrary/Chunks/PlugInChunkTypes.h"

class CEffectType;
class CEffectGroupMIDI;

// An effect instance: a bypass control, the chunk kinds of its state (the controls state 'elck'
// is built in), meters, the audio format taken from its effect type, and the side input. A
// product derives from CEffectProcessMIDI and CEffectProcessRTAS, which share this part.
class CEffectProcess : public CDSPProcess
{
public:
    CEffectProcess();
    ~CEffectProcess() override;

    // Reads the type's channel counts, hold code, stem formats and side input, attaches the meter
    // cache, runs CreateControls, then the process set-up; the bypass does not count as state.
    void Initialize() override;
    virtual int32_t HandleEvent(EventRecord* /*event*/) { return 0; }
    int32_t GetChunkName(uint32_t id, unsigned char* out) override;
    int32_t GetChunkSize(uint32_t id, int32_t* out) override;
    int32_t GetChunk(uint32_t id, SFicPlugInChunk* chunk) override;
    int32_t SetChunk(uint32_t id, SFicPlugInChunk* chunk) override;
    int32_t CompareChunk(SFicPlugInChunk* chunk, uint8_t* outEqual) override;
    int32_t GetChunkID(int32_t index, uint32_t* out) override;
    int32_t GetNumChunks(int32_t* out) override;
    int32_t ClearClipIndicators() override;
    // The effect group's plug-in path when the owner's group is an effect group, else empty.
    int32_t GetProcessName(char* out) override;
    int32_t GetBypassControlIndex(int32_t* out) override;
    int32_t GetBypass(int32_t arg, uint8_t* out) override;
    int32_t SetBypass(int32_t arg, bool bypassed) override;
    int32_t GetNumInputs(int16_t* out) override;
    int32_t GetNumOutputs(int16_t* out) override;
    int32_t ViewKeyDown(EventRecord* event, uint8_t* handled) override;
    int32_t GetStemName(int32_t kind, unsigned char* out) override;
    int32_t GetNumMeters(int32_t* out) override;
    int32_t GetMeterValue(int32_t meter, int32_t* out) override;
    int32_t GetMeterType(int32_t meter, char* out) override;
    int32_t CountMetersOfType(char type, int32_t* out) override;
    int32_t FindMeterOfType(char type, int32_t n, int32_t* out) override;
    int32_t GetClipIndicator(uint8_t* out) override;
    int32_t ProcessExtH(int32_t* out) override;  // the number of extra stems
    int32_t GetStemInfo(int32_t index, SFicPlugInStemInfo* out) override;

    // The derived process adds its controls here (and sets its bypass control index).
    virtual void CreateControls() {}
    virtual int32_t HandleUnhandledKey(EventRecord* /*event*/) { return 0; }
    // Restores one control from the read controls state: posted to the host (setDirectly false)
    // or set. A control without a stored value restores nothing; -7401 for a control of a class
    // that carries no state.
    virtual int32_t RestoreControl(int32_t control, bool setDirectly);
    // False for a damaged chunk, which leaves the state empty.
    virtual bool ReadControlsState(const SFicPlugInChunk* chunk);
    virtual void SetSideInputConnected() { sideInputConnected = 1; }
    virtual void ClearSideInputConnected() { sideInputConnected = 0; }

    // Stores the bypass control's index; a discrete control with an id then carries no state
    // (true). CDAEError -7300 for an index that is not a control.
    bool SetBypassControlIndex(int32_t control);
    void AddChunkType(uint32_t id, const char* name, int32_t size) { chunkTypes.AddChunkType(id, name, size); }
    // Meters for the meter cache, before Initialize.
    void SetMeterCount(int32_t count) { meterCount = count; }
    CMeterCache& GetMeterCache() { return meterCache; }

    CEffectType* GetEffectType() const;
    int32_t GetHoldCode() const { return holdCode; }
    int32_t GetSideInputNumber() const { return sideInputNumber; }
    bool IsSideInputConnected() const { return sideInputConnected != 0; }
    int32_t GetStateControlCount() const { return stateControlCount; }
    const SFicPlugInStemFormats& GetStemFormatsOfType() const { return stemFormats; }
    const CPlugInChunkTypes& GetChunkTypes() const { return chunkTypes; }

protected:
    int16_t viewResourceID = -1;
    std::map<int32_t, std::string> stemNames;

private:
    // The meter cache reads the meters through this, so that the process keeps its own operations.
    class CMeterOwner : public IMeterCacheOwner
    {
    public:
        explicit CMeterOwner(CEffectProcess& process) : process(process) {}
        void ReadMeters(int32_t* values, uint8_t* clips) override { process.ReadMeters(values, clips); }
        bool GetRenderedFlag() const override { return process.GetRenderedFlag(); }
        void ClearRenderedFlag() override { process.SetRenderedFlag(false); }

    private:
        CEffectProcess& process;
    };

    bool OffersControlsState() const { return stateControlCount > 0; }

    CControlsStateChunk controlsState;
    int32_t holdCode = 0;
    uint8_t sideInputConnected = 0;
    int32_t sideInputNumber = 0;
    int32_t bypassControlIndex = 0;
    int32_t meterCount = 0;
    std::unique_ptr<int32_t[]> meterValues;
    std::unique_ptr<uint8_t[]> meterClips;
    CPlugInChunkTypes chunkTypes;
    CMeterOwner meterOwner{*this};
    CMeterCache meterCache;
    int32_t stateControlCount = 0;
    SFicPlugInStemFormats stemFormats = {{-1, -1, 0}};
};

// An effect process with one connection to the host's direct-MIDI service and the 'midi' chunk
// that keeps the connection's instance id in the host's saved state.
class CEffectProcessMIDI : public virtual CEffectProcess
{
public:
    static constexpr int32_t kMIDIVersion = 7;

    CEffectProcessMIDI();
    ~CEffectProcessMIDI() override;

    int32_t GetChunkSize(uint32_t id, int32_t* out) override;
    int32_t GetChunk(uint32_t id, SFicPlugInChunk* chunk) override;
    int32_t SetChunk(uint32_t id, SFicPlugInChunk* chunk) override;
    int32_t NotifyProcess() override { return CloseMIDIConnectionIfOpen(); }

    // Reserves the instance id with a MIDI group, then registers with the host.
    virtual int32_t OpenMIDIConnection();
    virtual int32_t CloseMIDIConnection();
    virtual int32_t CloseMIDIConnectionIfOpen();
    virtual int32_t BuildMIDIConnectionData();

    bool IsMIDIConnected() const { return connected != 0; }
    int32_t GetMIDIInstanceID() const { return instanceID; }
    SEffectMIDIConnection& GetMIDIConnection() { return connection; }

private:
    CEffectGroupMIDI* GetMIDIGroup() const;

    CMIDIConnectionChunk midiChunk;
    int32_t lastMIDISize = 0;  // the size last answered, which the host allocated
    int32_t maxVersion = kMIDIVersion;
    uint8_t connected = 0;
    int32_t instanceID = 0;
    SEffectMIDIConnection connection = {};
};

// The real-time variant: it keeps the audio port connections, publishes the instance to the host
// engine through its adaptor, and owns the render callback that calls Render for every block.
class CEffectProcessRTAS : public virtual CEffectProcess
{
public:
    static constexpr int32_t kDefaultPortCapacity = 48;
    // Blocks up to this length render with a missing channel read as silence (or written to a
    // scratch buffer); longer blocks with a missing channel are not rendered.
    static constexpr int32_t kScratchSamples = 4096;

    CEffectProcessRTAS();
    ~CEffectProcessRTAS() override;

    void Initialize() override;
    void Free() override;
    // Before Initialize only.
    virtual void SetPortCapacity(int32_t count);
    int32_t IsInputConnected(int32_t port, uint8_t* out) override;
    int32_t CanConnectOutput(int32_t port, uint8_t* out) override;
    int32_t IsOutputConnected(int32_t port, uint8_t* out) override;
    int32_t ConnectInput(int32_t port, HostWord connection) override;
    int32_t DisconnectInput(int32_t port) override;
    int32_t ConnectOutput(int32_t port, HostWord connection) override;
    int32_t DisconnectOutput(int32_t port) override;
    int32_t SetControlValue(int32_t control, int32_t value) override;
    int32_t GetLatencyShort(int16_t* out) override;
    int32_t GetStemName(int32_t kind, unsigned char* out) override;
    int32_t GetStreamFormat(int16_t a, int16_t b, void* out) override;
    int32_t CheckStreamFormat(int16_t a, int16_t b, const void* format) override;
    // Builds and publishes the adaptor; -9006 when it cannot be made, or the long it threw.
    virtual int32_t CreateAdaptor(const SPlugInIdentity& identity);
    // One block; the derived process renders here.
    virtual int32_t Render(float** inputs, float** outputs, int32_t sampleCount) = 0;
    virtual void GetStemNameHook(char* /*name*/) {}

    bool IsBypassed() const { return bypassed.load(std::memory_order_relaxed) != 0; }
    CAdaptorPlugIn* GetAdaptor() const { return adaptor.get(); }
    int32_t GetPortCapacity() const { return portCapacity; }
    const void* GetRenderCustomData() const { return customData; }
    const SHostRenderContext* GetRenderContext() const { return renderContext; }

    // The adaptor's process routine.
    static void RenderCallback(SHostPlugInInstance* instance, SHostRenderContext* context);
    // True while the process is alive and initialised: the render callback renders only such a
    // process, whatever the host's instance record says.
    static bool IsLiveProcess(const CProcess* process);

private:
    void RenderBlock(SHostPlugInInstance* instance, SHostRenderContext* context, const SAdaptorCustomData& data);

    // Set by the bypass control, read by every render.
    std::atomic<uint8_t> bypassed{0};
    const void* customData = nullptr;
    const SHostRenderContext* renderContext = nullptr;
    uint8_t initialised = 0;
    int32_t portCapacity = kDefaultPortCapacity;
    std::unique_ptr<float*[]> inputBuffers;
    std::unique_ptr<float*[]> outputBuffers;
    std::unique_ptr<HostWord[]> inputConnections;
    std::unique_ptr<HostWord[]> outputConnections;
    std::unique_ptr<float[]> silence;
    std::unique_ptr<float[]> discard;
    std::unique_ptr<CAdaptorPlugIn> adaptor;
};
