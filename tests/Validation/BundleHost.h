#pragma once

// The validation suite's host: loads the equalizer's built bundles through the test host, as an
// audio host would, and drives instances only through the host protocol (selectors, the published
// render routine, the announced chunks). Render is planar over the caller's buffers and allocates
// nothing once the instance has rendered a first block.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Host/TestHost.h"

namespace Validation {

// The bundles under test, by file name without the extension.
extern const char* const kStereoBundle;
extern const char* const kMonoBundle;
std::string BundlePath(const char* bundle);

// Each test keeps the instances' per-user settings in a fresh folder of its own, and the stand-in
// engine frameworks registered.
void SetUpHostEnvironment();
void TearDownHostEnvironment();

// One loaded bundle with its real-time types offered and the host callback given.
class CBundle
{
public:
    explicit CBundle(const char* bundle);
    ~CBundle();
    CBundle(const CBundle&) = delete;
    CBundle& operator=(const CBundle&) = delete;

    bool IsOpen() const { return type != 0; }
    const Platform::CTestHost& GetHost() const { return host; }
    uint32_t GetType() const { return type; }
    // The host's sample rate, for every instance of the bundle.
    bool SetSampleRate(int32_t rate) const;

private:
    Platform::CTestHost host;
    uint32_t type = 0;
};

// One instance of a bundle's type, attached to its published render routine.
class CInstance
{
public:
    // The largest block this host hands an instance in one call.
    static const int kMaxBlock = 16384;

    explicit CInstance(const CBundle& bundle);
    ~CInstance();
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;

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

private:
    const CBundle& bundle;
    int32_t id = 0;
    int channels = 0;
    bool variableBlockSize = false;
    Platform::CHostPlugInInstance instance;
    std::vector<float> fallback;
};

// Planar channel buffers of one length.
struct SChannels
{
    SChannels(int channels, int frames, float value = 0.0f);
    SChannels(SChannels&&) = default;
    SChannels& operator=(SChannels&&) = default;
    SChannels(const SChannels&) = delete;
    SChannels& operator=(const SChannels&) = delete;
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
    float* const* Get() { return pointers.data(); }
};

}  // namespace Validation
