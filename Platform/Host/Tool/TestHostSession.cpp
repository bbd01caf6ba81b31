#include "Platform/Host/Tool/TestHostSession.h"

#include <sys/stat.h>

namespace Platform {
namespace HostTool {
namespace {

// What the test host cannot do yet: instances come with the effect processes of the adapter.
const char kNoInstances[] = "this test host does not create plug-in instances yet";

}  // namespace

CTestHostSession::CTestHostSession() : frameworksRegistered(false)
{
}

CTestHostSession::~CTestHostSession()
{
    host.Unload();
    if (frameworksRegistered)
    {
        UnregisterStandInFrameworks();
    }
}

bool CTestHostSession::Open(const std::string& bundlePath, double, int, std::string& error)
{
    struct stat info;
    if (stat(bundlePath.c_str(), &info) != 0)
    {
        error = "no bundle at " + bundlePath;
        return false;
    }
    if (!frameworksRegistered)
    {
        RegisterStandInFrameworks();
        frameworksRegistered = true;
    }
    int32_t result = host.Load(bundlePath);
    if (result != 0)
    {
        error = "the bundle did not load (code " + std::to_string(result) + ")";
        host.Unload();
        return false;
    }
    error = kNoInstances;
    return false;
}

std::vector<SControlInfo> CTestHostSession::GetControls()
{
    return {};
}

bool CTestHostSession::SetControl(int, double, std::string& error)
{
    error = kNoInstances;
    return false;
}

std::vector<std::string> CTestHostSession::GetPresetNames()
{
    return {};
}

bool CTestHostSession::LoadPreset(int, std::string& error)
{
    error = kNoInstances;
    return false;
}

bool CTestHostSession::SendMidi(const std::vector<SMidiMessage>&, std::string& error)
{
    error = kNoInstances;
    return false;
}

bool CTestHostSession::Render(const float* const*, float* const*, int, std::string& error)
{
    error = kNoInstances;
    return false;
}

bool CTestHostSession::GetStateChunk(std::vector<uint8_t>&, std::string& error)
{
    error = kNoInstances;
    return false;
}

bool CTestHostSession::SetStateChunk(const std::vector<uint8_t>&, std::string& error)
{
    error = kNoInstances;
    return false;
}

std::vector<SControlInfo> CTestHostSession::GetOutputs()
{
    return {};
}

}  // namespace HostTool
}  // namespace Platform
