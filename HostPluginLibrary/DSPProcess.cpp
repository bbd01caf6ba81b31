/*
 * Implements a DSP process that answers the process interfaces through its outer unknown, keeps a
 * DSP-started flag and a word set by the host, and hands control-token work to its tokens member.
 * Initialize gives tokens the process group's shared-data handles before base initialization runs.
 * Free releases the token arrays after base cleanup. Name reservation allocates those arrays on
 * first use.
 */
#include "HostPluginLibrary/DSPProcess.h"

#include <cstring>

#include "HostPluginLibrary/HostFrameworks.h"
#include "HostPluginLibrary/ProcessGroup.h"

namespace {

typedef int16_t (*HostPrecisionHook)();

}  // namespace

CDSPProcess::CDSPProcess() : tokens(*this)
{
}

CDSPProcess::~CDSPProcess()
{
}

int32_t CDSPProcess::NonDelegatingQueryInterface(const SHostGUID& id, void** out)
{
    // Both interface ids are answered with the IProcess2 view of this object; any other id goes to
    // the base class.
    if (DOA::EqualGUIDs(id, kProcessInterfaceID) || DOA::EqualGUIDs(id, kProcess2InterfaceID))
    {
        return AnswerInterface(static_cast<IProcess2*>(this), out);
    }
    return DOA::CUnknown::NonDelegatingQueryInterface(id, out);
}

int32_t CDSPProcess::QueryInterface(const SHostGUID& id, void** out)
{
    // Queries, reference counts and releases are all forwarded to whatever object GetOuterUnknown
    // returns, not handled on this object itself.
    return GetOuterUnknown()->NonDelegatingQueryInterface(id, out);
}

uint32_t CDSPProcess::AddRef()
{
    return GetOuterUnknown()->NonDelegatingAddRef();
}

uint32_t CDSPProcess::Release()
{
    return GetOuterUnknown()->NonDelegatingRelease();
}

int32_t CDSPProcess::SetDSPWord(int32_t word)
{
    dspWord = word;
    return 0;
}

int32_t CDSPProcess::CallHostPrecisionHook()
{
    HostWord hook = 0;
    // A failed gestalt lookup and a zero hook both yield 0, so a caller cannot tell a missing hook
    // from one that returned 0.
    if (FicGestalt(FourCharCode("prec"), &hook) != 0 || hook == 0)
    {
        return 0;
    }
    // The host word is called as a function address, and its 16-bit result is widened to the
    // 32-bit return.
    return reinterpret_cast<HostPrecisionHook>(hook)();
}

int32_t CDSPProcess::StartDSP()
{
    dspStarted = 1;
    return 0;
}

int32_t CDSPProcess::StopDSP()
{
    dspStarted = 0;
    // Stopping also clears dspValue, so it reads 0 until something sets it again.
    dspValue = 0;
    return 0;
}

void CDSPProcess::Initialize()
{
    // The group's service is the one of this process for its whole life: the group keeps it
    // connected while any process exists.
    tokens.SetSharedData(SSharedDataHandles{CProcessGroup::GetSharedDataServer(), CProcessGroup::GetSharedDataObject()});
    CProcess::Initialize();
}

void CDSPProcess::Free()
{
    // Base cleanup runs before the token arrays are released.
    CProcess::Free();
    tokens.ReleaseArrays();
}

int32_t CDSPProcess::ReserveControlNames(int32_t parent)
{
    if (!tokens.IsActive())
    {
        return 0;
    }
    // The arrays are sized from the control count on the first reservation, not in Initialize.
    if (!tokens.HasArrays())
    {
        tokens.AllocateArrays(GetControlCount());
    }
    CProcessType* type = GetOwner();
    CProcessGroup* group = type ? type->GetGroup() : nullptr;
    // With no owning type or no group, the open-process count passed is 0.
    return tokens.ReserveControlNames(parent, group ? group->GetOpenProcessCount() : 0);
}

int32_t CDSPProcess::ServiceControlTokens()
{
    tokens.ServiceControlTokens();
    return 0;
}

int32_t CDSPProcess::SendControlValueToken(int32_t control, int32_t value)
{
    return tokens.SendCurrentValue(control, value);
}

int32_t CDSPProcess::SendSetValueToken(int32_t control, int32_t value)
{
    return tokens.SendSetValue(control, value);
}

int32_t CDSPProcess::GetProcessPointer(void** out)
{
    if (out)
    {
        *out = reinterpret_cast<void*>(static_cast<intptr_t>(tokens.GetProcessNameID()));
    }
    return 0;
}

int32_t CDSPProcess::GetControlPointer(int32_t control, void** out)
{
    if (out)
    {
        *out = reinterpret_cast<void*>(static_cast<intptr_t>(tokens.GetControlNameID(control)));
    }
    // The id is written even for a control outside the range; only the return value reports the
    // range.
    return control >= 0 && control <= GetControlCount() ? 0 : static_cast<int32_t>(kHostControlIndexOutOfRange);
}

void CDSPProcess::GetTokenControlName(int32_t control, char* out)
{
    unsigned char name[256] = {};
    GetControlNameText(control, name);
    // The name is length-prefixed: byte 0 holds the length and the text follows, so out needs up
    // to 256 bytes with the terminating zero. Example: a length of 5 copies bytes 1 to 5 and
    // writes 0 at out[5].
    std::memcpy(out, name + 1, name[0]);
    out[name[0]] = 0;
}

void CDSPProcess::SetTokenControlHighlight(int32_t control, uint8_t on, int16_t a, int16_t b, const uint8_t* data)
{
    // const is cast away only to pass data to the highlight call.
    SetControlHighlightEx(control, on, a, b, const_cast<uint8_t*>(data));
}
