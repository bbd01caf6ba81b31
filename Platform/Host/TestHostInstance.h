#pragma once

// A bundle and its instances as an audio host drives them, only through the host protocol: the
// selectors, the published render routine and the chunks the instance announces. Render is planar
// over the caller's buffers and allocates nothing once the instance has rendered a first block.
// For the validation suite and the host-path benchmarks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/TestHost.h"
#include "Platform/Host/TestHostEditor.h"

namespace Platform {

// Whether the stand-in engine answers that the host takes any block length; instances created
// while it does render the length of each call, otherwise a fixed length.
void SetHostTakesAnyBlockLength(bool any);

// One loaded bundle (the stand-in frameworks registered by the caller) with its real-time types
// offered and the host callback given.
class CTestHostBundle
{
public:
    explicit CTestHostBundle(const std::string& bundlePath);
    ~CTestHostBundle();
    CTestHostBundle(const CTestHostBundle&) = delete;
    CTestHostBundle& operator=(const CTestHostBundle&) = delete;

    bool IsOpen() const { return type != 0; }
    const CTestHost& GetHost() const { return host; }
    uint32_t GetType() const { return type; }
    // The host's sample rate, for every instance of the bundle.
    bool SetSampleRate(int32_t rate) const;

private:
    CTestHost host;
    uint32_t type = 0;
};

// One instance of the bundle's first type, attached to its published render routine.
class CTestHostInstance
{
public:
    // The largest block this host hands an instance in one call.
    static const int kMaxBlock = 16384;

    explicit CTestHostInstance(const CTestHostBundle& bundle);
    ~CTestHostInstance();
    CTestHostInstance(const CTestHostInstance&) = delete;
    CTestHostInstance& operator=(const CTestHostInstance&) = delete;

    bool IsValid() const { return id != 0 && channels > 0; }
    int GetChannels() const { return channels; }
    // Whether the instance takes the host's block length (else it renders a fixed length).
    bool HasVariableBlockSize() const { return variableBlockSize; }

    // Controls from 1; the inputs (bypass first) come before the outputs ("OUT:").
    int32_t GetControlCount() const;
    int32_t GetInputControlCount() const;
    int32_t GetControl(int32_t control) const;
    int32_t GetDefault(int32_t control) const;
    bool SetControl(int32_t control, int32_t value) const;
    // Every input control's value.
    std::vector<int32_t> GetInputControls() const;

    // One block over the caller's channel buffers (as many as GetChannels, frames <= kMaxBlock
    // samples each); false when the instance left its outputs on the host's fallback buffer.
    bool Render(float* const* inputs, float* const* outputs, int frames);

    // The chunk ids the instance announces.
    std::vector<uint32_t> GetChunkIDs() const;
    // The filled chunk record (header and data); empty when the instance has no data for it.
    std::vector<uint8_t> SaveChunk(uint32_t id) const;
    // The host's result of applying the record.
    int32_t RestoreChunk(uint32_t id, const std::vector<uint8_t>& chunk) const;
    // Whether the instance answers that the record matches its current state.
    bool CompareChunk(const std::vector<uint8_t>& chunk) const;

    // The instance's editor in a window of this host (closed until opened; closed before the
    // instance goes). Null for an invalid instance.
    CTestHostEditor* GetEditor() const { return editor.get(); }

private:
    // Closes the editor and deletes the process, once.
    void DeleteProcess();

    const CTestHostBundle& bundle;
    int32_t id = 0;
    int channels = 0;
    bool variableBlockSize = false;
    CHostPlugInInstance instance;
    std::vector<float> fallback;
    std::unique_ptr<CTestHostEditor> editor;
};

}  // namespace Platform
