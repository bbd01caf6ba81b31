/*
 * Exports the host's lookup routine, which maps a selector number to an entry function in a fixed
 * table. Each entry unpacks the host's seven word arguments into typed values and wraps the
 * matching CProcessGroupInterface method and those values in a group functor. It runs the functor
 * through InvokeGroupFunctor, which can enter the group's host lock and hold the plug-in resource
 * file around the call. The group is a file-level singleton that NewMachOPlugIn creates and
 * CloseMachOPlugIn destroys; the accessors return null before a load and after an unload.
 */
#include "HostPluginLibrary/EntryPoints/EntryPoints.h"
#include "HostPluginLibrary/Views/ViewDescription.h"
#include "HostPluginLibrary/Views/ViewNames.h"

#include <cstring>
#include <new>

#include "HostPluginLibrary/EntryPoints/GroupFunctors.h"
#include "HostPluginLibrary/EntryPoints/ResourceFileGuard.h"

// The two static counters of ResourceFileGuard are defined here, both starting at zero.
std::atomic<int> ResourceFileGuard::opened{0};
std::atomic<int> ResourceFileGuard::closed{0};

namespace {

// Retained by NewMachOPlugIn and released and nulled by CloseGroup; GetPlugInBundleRef hands it
// out without a further retain.
CFBundleRef bundleRef = nullptr;
// The singleton group. InvokeGroupFunctor reads it for the host lock, the accessors return it, and
// only NewMachOPlugIn and CloseGroup assign it.
CProcessGroup* processGroup = nullptr;
// The value each ResourceFileGuard here is built with; NewMachOPlugIn resets it to 0 on every
// load.
int32_t plugInResourceFile = 0;

// Queried on each call rather than cached. A result of 0 turns the host lock off in
// InvokeGroupFunctor, and some entries take the lock only above 98 or 99.
int32_t HostVersion()
{
    return CProcessGroupInterface::GetHostVersionNumber();
}

// A Point travels as one 32-bit value: v in the low half, h in the high half, as its bytes lie.
Point PointFromWord(HostWord word)
{
    // The word is first cut to its low 32 bits, and memcpy then moves those bytes into the Point
    // without a type-punning cast.
    uint32_t bits = static_cast<uint32_t>(word);
    Point point;
    std::memcpy(&point, &bits, sizeof point);
    return point;
}

// DrawView runs without the resource-file guard and takes the host lock only when the host version
// is above 98; a3 is the Rect* passed through.
HostWord Entry0(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, Rect*> functor(&CProcessGroupInterface::DrawView, static_cast<uint32_t>(a1),
                                                     static_cast<int32_t>(a2), reinterpret_cast<Rect*>(a3));
    return InvokeGroupFunctor(functor, false, HostVersion() > 98);
}

// ViewMouseDown narrows a1 to uint32_t and a2 to int32_t and takes a3 as the EventRecord*; it runs
// inside the resource-file guard and under the host lock.
HostWord Entry1(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, EventRecord*> functor(&CProcessGroupInterface::ViewMouseDown,
                                                            static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                            reinterpret_cast<EventRecord*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// ViewKeyDown adds a fourth argument, the uint8_t* the group answers through, and uses the same
// guard and lock as the other view events.
HostWord Entry2(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, EventRecord*, uint8_t*> functor(
        &CProcessGroupInterface::ViewKeyDown, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        reinterpret_cast<EventRecord*>(a3), reinterpret_cast<uint8_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessIdle receives the event record from a3 and uses both the resource-file guard and the host
// lock.
HostWord Entry3(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, EventRecord*> functor(&CProcessGroupInterface::ProcessIdle,
                                                            static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                            reinterpret_cast<EventRecord*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// GetViewRect writes into the Rect* in a3; unlike DrawView, it always asks for the host lock.
HostWord Entry4(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, Rect*> functor(&CProcessGroupInterface::GetViewRect, static_cast<uint32_t>(a1),
                                                     static_cast<int32_t>(a2), reinterpret_cast<Rect*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// GetTypeName passes a2 as int32_t and a3 as the char buffer that receives the name.
HostWord Entry5(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, char*> functor(&CProcessGroupInterface::GetTypeName, static_cast<uint32_t>(a1),
                                                     static_cast<int32_t>(a2), reinterpret_cast<char*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// GetTypeIDs takes a1 as a signed int32_t and a2 to a4 as the three uint32_t* outputs.
HostWord Entry6(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<int32_t, uint32_t*, uint32_t*, uint32_t*> functor(
        &CProcessGroupInterface::GetTypeIDs, static_cast<int32_t>(a1), reinterpret_cast<uint32_t*>(a2),
        reinterpret_cast<uint32_t*>(a3), reinterpret_cast<uint32_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// SetSampleRate keeps only a1, narrowed to int32_t; the other six words are ignored.
HostWord Entry7(HostWord a1, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S1ArgGroupFunc<int32_t> functor(&CProcessGroupInterface::SetSampleRate, static_cast<int32_t>(a1));
    return InvokeGroupFunctor(functor, true, true);
}

// ActivateView takes two scalars: a1 as uint32_t and a2 as int32_t.
HostWord Entry8(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<uint32_t, int32_t> functor(&CProcessGroupInterface::ActivateView, static_cast<uint32_t>(a1),
                                              static_cast<int32_t>(a2));
    return InvokeGroupFunctor(functor, true, true);
}

// DeactivateView unpacks its arguments exactly as ActivateView does.
HostWord Entry9(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<uint32_t, int32_t> functor(&CProcessGroupInterface::DeactivateView, static_cast<uint32_t>(a1),
                                              static_cast<int32_t>(a2));
    return InvokeGroupFunctor(functor, true, true);
}

// GetNumInputs answers through the int16_t* in a3.
HostWord Entry10(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int16_t*> functor(&CProcessGroupInterface::GetNumInputs,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<int16_t*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// GetManufacturerName narrows a1 to int16_t, so only its low 16 bits arrive (0x10002 arrives as
// 2); a2 is the uint8_t* output.
HostWord Entry12(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<int16_t, uint8_t*> functor(&CProcessGroupInterface::GetManufacturerName, static_cast<int16_t>(a1),
                                              reinterpret_cast<uint8_t*>(a2));
    return InvokeGroupFunctor(functor, true, true);
}

// SetHostCallback reinterprets a1 as the callback pointer. The group's status is dropped, so the
// host always sees 0.
HostWord Entry14(HostWord a1, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S1ArgGroupFunc<HostComponentCallProc> functor(&CProcessGroupInterface::SetHostCallback,
                                                  reinterpret_cast<HostComponentCallProc>(a1));
    InvokeGroupFunctor(functor, true, true);
    return 0;
}

// TypeEvent passes the event record in a3 through to the group.
HostWord Entry15(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, EventRecord*> functor(&CProcessGroupInterface::TypeEvent,
                                                            static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                            reinterpret_cast<EventRecord*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// NotifyTypesA takes no arguments; all seven words are ignored.
HostWord Entry16(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S0ArgGroupFunc functor(&CProcessGroupInterface::NotifyTypesA);
    return InvokeGroupFunctor(functor, true, true);
}

// GetNumOutputs is shaped like GetNumInputs, with an int16_t* output in a3.
HostWord Entry17(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int16_t*> functor(&CProcessGroupInterface::GetNumOutputs,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<int16_t*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// NotifyTypesB is the second argument-free notification.
HostWord Entry18(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S0ArgGroupFunc functor(&CProcessGroupInterface::NotifyTypesB);
    return InvokeGroupFunctor(functor, true, true);
}

// CreateProcess takes a1 as uint32_t and a2 as the int32_t* that receives the new process id.
HostWord Entry19(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<uint32_t, int32_t*> functor(&CProcessGroupInterface::CreateProcess, static_cast<uint32_t>(a1),
                                               reinterpret_cast<int32_t*>(a2));
    return InvokeGroupFunctor(functor, true, true);
}

// DeleteProcess takes the process id by value in a2.
HostWord Entry20(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<uint32_t, int32_t> functor(&CProcessGroupInterface::DeleteProcess, static_cast<uint32_t>(a1),
                                              static_cast<int32_t>(a2));
    return InvokeGroupFunctor(functor, true, true);
}

// GetNumProcessTypes has only an int16_t* output, taken from a1.
HostWord Entry22(HostWord a1, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S1ArgGroupFunc<int16_t*> functor(&CProcessGroupInterface::GetNumProcessTypes, reinterpret_cast<int16_t*>(a1));
    return InvokeGroupFunctor(functor, true, true);
}

// SetNumInputs passes the count by value, narrowed to int16_t.
HostWord Entry23(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int16_t> functor(&CProcessGroupInterface::SetNumInputs, static_cast<uint32_t>(a1),
                                                       static_cast<int32_t>(a2), static_cast<int16_t>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// SetNumOutputs is the output counterpart and also narrows a3 to int16_t.
HostWord Entry24(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int16_t> functor(&CProcessGroupInterface::SetNumOutputs,
                                                       static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                       static_cast<int16_t>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// GetTypeLongInfo writes an int32_t through a2.
HostWord Entry25(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<uint32_t, int32_t*> functor(&CProcessGroupInterface::GetTypeLongInfo, static_cast<uint32_t>(a1),
                                               reinterpret_cast<int32_t*>(a2));
    return InvokeGroupFunctor(functor, true, true);
}

// IsInputConnected takes a3 as the port (int32_t) and a4 as the uint8_t* answer.
HostWord Entry27(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, uint8_t*> functor(
        &CProcessGroupInterface::IsInputConnected, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<uint8_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// CanConnectOutput uses the same four-argument shape as IsInputConnected.
HostWord Entry28(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, uint8_t*> functor(
        &CProcessGroupInterface::CanConnectOutput, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<uint8_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// IsOutputConnected uses the same shape again.
HostWord Entry29(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, uint8_t*> functor(
        &CProcessGroupInterface::IsOutputConnected, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<uint8_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// ConnectInput forwards a4 unchanged as the HostWord connection value, with no narrowing.
HostWord Entry30(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, HostWord> functor(&CProcessGroupInterface::ConnectInput,
                                                                 static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                 static_cast<int32_t>(a3), a4);
    return InvokeGroupFunctor(functor, true, true);
}

// ConnectOutput is the output twin of ConnectInput.
HostWord Entry31(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, HostWord> functor(&CProcessGroupInterface::ConnectOutput,
                                                                 static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                 static_cast<int32_t>(a3), a4);
    return InvokeGroupFunctor(functor, true, true);
}

// DisconnectInput needs only the port in a3 besides the two leading scalars.
HostWord Entry32(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t> functor(&CProcessGroupInterface::DisconnectInput,
                                                       static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                       static_cast<int32_t>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// DisconnectOutput is the output twin of DisconnectInput.
HostWord Entry33(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t> functor(&CProcessGroupInterface::DisconnectOutput,
                                                       static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                       static_cast<int32_t>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// GetDSPCodeName takes a1 as an int32_t* and a2 as a char**; it runs without the resource-file
// guard but under the host lock.
HostWord Entry35(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<int32_t*, char**> functor(&CProcessGroupInterface::GetDSPCodeName, reinterpret_cast<int32_t*>(a1),
                                             reinterpret_cast<char**>(a2));
    return InvokeGroupFunctor(functor, false, true);
}

// GetProcessDSPInfo takes two int32_t* outputs first, then three scalars; it runs without the
// resource-file guard.
HostWord Entry36(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<int32_t*, int32_t*, uint32_t, int32_t, int32_t> functor(
        &CProcessGroupInterface::GetProcessDSPInfo, reinterpret_cast<int32_t*>(a1), reinterpret_cast<int32_t*>(a2),
        static_cast<uint32_t>(a3), static_cast<int32_t>(a4), static_cast<int32_t>(a5));
    return InvokeGroupFunctor(functor, false, true);
}

// GetProcessDSPInfoAlias unpacks its five words exactly as the previous entry does.
HostWord Entry37(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<int32_t*, int32_t*, uint32_t, int32_t, int32_t> functor(
        &CProcessGroupInterface::GetProcessDSPInfoAlias, reinterpret_cast<int32_t*>(a1), reinterpret_cast<int32_t*>(a2),
        static_cast<uint32_t>(a3), static_cast<int32_t>(a4), static_cast<int32_t>(a5));
    return InvokeGroupFunctor(functor, false, true);
}

// SetHostContext takes a1 as an untyped pointer and runs without the resource-file guard.
HostWord Entry38(HostWord a1, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S1ArgGroupFunc<void*> functor(&CProcessGroupInterface::SetHostContext, reinterpret_cast<void*>(a1));
    return InvokeGroupFunctor(functor, false, true);
}

// SetBypass tests a4 against zero, so any non-zero word arrives as 1 (an a4 of 2 gives 1).
HostWord Entry39(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, uint8_t> functor(
        &CProcessGroupInterface::SetBypass, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), static_cast<uint8_t>(a4 != 0));
    return InvokeGroupFunctor(functor, true, true);
}

// GetNumControls is one of the control queries that skip the resource-file guard.
HostWord Entry40(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int16_t*> functor(&CProcessGroupInterface::GetNumControls,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<int16_t*>(a3));
    return InvokeGroupFunctor(functor, false, true);
}

// IsControlAutomatable answers through an int16_t*, not a byte.
HostWord Entry41(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int16_t*> functor(
        &CProcessGroupInterface::IsControlAutomatable, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<int16_t*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// GetControlNumSteps answers through the int32_t* in a4.
HostWord Entry42(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t*> functor(
        &CProcessGroupInterface::GetControlNumSteps, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<int32_t*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// This entry accepts the selector, does nothing and answers 0, without taking the lock.
HostWord Entry43(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

// GetControlName writes into the char* in a4.
HostWord Entry44(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, char*> functor(&CProcessGroupInterface::GetControlName,
                                                              static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                              static_cast<int32_t>(a3), reinterpret_cast<char*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// GetControlValue answers through the int32_t* in a4.
HostWord Entry45(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t*> functor(
        &CProcessGroupInterface::GetControlValue, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<int32_t*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// PostControlValue passes the value itself in a4, narrowed to int32_t.
HostWord Entry46(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t> functor(&CProcessGroupInterface::PostControlValue,
                                                                static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                static_cast<int32_t>(a3), static_cast<int32_t>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// SetViewPort, like DrawView, takes the host lock only above host version 98, but it does use the
// resource-file guard.
HostWord Entry47(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, GrafPtr> functor(&CProcessGroupInterface::SetViewPort, static_cast<uint32_t>(a1),
                                                       static_cast<int32_t>(a2), reinterpret_cast<GrafPtr>(a3));
    return InvokeGroupFunctor(functor, true, HostVersion() > 98);
}

// SetViewOrigin rebuilds a Point from a3 with PointFromWord.
HostWord Entry48(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, Point> functor(&CProcessGroupInterface::SetViewOrigin, static_cast<uint32_t>(a1),
                                                     static_cast<int32_t>(a2), PointFromWord(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// SetControlTimeRamp takes a pointer to the ramp data from a4.
HostWord Entry49(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, SFicAutoTimeRampData*> functor(
        &CProcessGroupInterface::SetControlTimeRamp, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<SFicAutoTimeRampData*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// SetProcessFlag reduces a4 to 0 or 1 before the call.
HostWord Entry50(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, uint8_t> functor(
        &CProcessGroupInterface::SetProcessFlag, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), static_cast<uint8_t>(a4 != 0));
    return InvokeGroupFunctor(functor, true, true);
}

// GetBypass answers through the uint8_t* in a4.
HostWord Entry51(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, uint8_t*> functor(
        &CProcessGroupInterface::GetBypass, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<uint8_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// GetProcessFlag is the reading side of SetProcessFlag.
HostWord Entry52(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, uint8_t*> functor(
        &CProcessGroupInterface::GetProcessFlag, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<uint8_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// GetNumMeters runs without the resource-file guard, like the other meter queries here.
HostWord Entry53(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t*> functor(&CProcessGroupInterface::GetNumMeters,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<int32_t*>(a3));
    return InvokeGroupFunctor(functor, false, true);
}

// GetMeterValue takes a3 as the meter and a4 as the int32_t* result.
HostWord Entry54(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t*> functor(
        &CProcessGroupInterface::GetMeterValue, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<int32_t*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// MeterTextQuery writes text into the char* in a4.
HostWord Entry55(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, char*> functor(&CProcessGroupInterface::MeterTextQuery,
                                                              static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                              static_cast<int32_t>(a3), reinterpret_cast<char*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// This entry answers 0 with no group call and no host lock.
HostWord Entry56(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

// This selector is likewise answered with 0 only.
HostWord Entry57(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

// This entry also returns a bare 0.
HostWord Entry58(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

// TypeShortQuery reorders its words: a2 goes first as uint32_t, a3 second and a1 third as int32_t,
// then a4 and the int16_t* from a5.
HostWord Entry59(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t, int16_t*> functor(
        &CProcessGroupInterface::TypeShortQuery, static_cast<uint32_t>(a2), static_cast<int32_t>(a3),
        static_cast<int32_t>(a1), static_cast<int32_t>(a4), reinterpret_cast<int16_t*>(a5));
    return InvokeGroupFunctor(functor, false, true);
}

// GetNumChunks runs without the resource-file guard, as every chunk entry does.
HostWord Entry62(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t*> functor(&CProcessGroupInterface::GetNumChunks,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<int32_t*>(a3));
    return InvokeGroupFunctor(functor, false, true);
}

// GetChunkID takes a3 as the chunk index and a4 as the uint32_t* id.
HostWord Entry63(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, uint32_t*> functor(
        &CProcessGroupInterface::GetChunkID, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<uint32_t*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// GetChunkName passes a3 as a uint32_t chunk id, not as an index.
HostWord Entry64(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, uint32_t, uint8_t*> functor(
        &CProcessGroupInterface::GetChunkName, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<uint32_t>(a3), reinterpret_cast<uint8_t*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// GetChunkSize writes the size through the int32_t* in a4.
HostWord Entry65(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, uint32_t, int32_t*> functor(
        &CProcessGroupInterface::GetChunkSize, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<uint32_t>(a3), reinterpret_cast<int32_t*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// GetChunk hands the chunk record from a4 to the group.
HostWord Entry66(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, uint32_t, SFicPlugInChunk*> functor(
        &CProcessGroupInterface::GetChunk, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<uint32_t>(a3), reinterpret_cast<SFicPlugInChunk*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// SetChunk is shaped like GetChunk.
HostWord Entry67(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, uint32_t, SFicPlugInChunk*> functor(
        &CProcessGroupInterface::SetChunk, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<uint32_t>(a3), reinterpret_cast<SFicPlugInChunk*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// MatchPlugInSpec takes the spec pointer first, then two int32_t values.
HostWord Entry68(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<SFicPlugInSpec*, int32_t, int32_t> functor(&CProcessGroupInterface::MatchPlugInSpec,
                                                              reinterpret_cast<SFicPlugInSpec*>(a1),
                                                              static_cast<int32_t>(a2), static_cast<int32_t>(a3));
    return InvokeGroupFunctor(functor, false, true);
}

// BroadcastProcessFlagA has one argument, reduced to 0 or 1.
HostWord Entry69(HostWord a1, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S1ArgGroupFunc<uint8_t> functor(&CProcessGroupInterface::BroadcastProcessFlagA, static_cast<uint8_t>(a1 != 0));
    return InvokeGroupFunctor(functor, true, true);
}

// IgnoredByteSetting has the same one-byte shape.
HostWord Entry70(HostWord a1, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S1ArgGroupFunc<uint8_t> functor(&CProcessGroupInterface::IgnoredByteSetting, static_cast<uint8_t>(a1 != 0));
    return InvokeGroupFunctor(functor, true, true);
}

// SetProcessByte reduces a4 to 0 or 1 and, unlike its neighbours, skips the resource-file guard.
HostWord Entry71(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, uint8_t> functor(
        &CProcessGroupInterface::SetProcessByte, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), static_cast<uint8_t>(a4 != 0));
    return InvokeGroupFunctor(functor, false, true);
}

// BroadcastProcessFlagB has the same shape as BroadcastProcessFlagA.
HostWord Entry72(HostWord a1, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S1ArgGroupFunc<uint8_t> functor(&CProcessGroupInterface::BroadcastProcessFlagB, static_cast<uint8_t>(a1 != 0));
    return InvokeGroupFunctor(functor, true, true);
}

HostWord Entry73(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    // The group writes its answer into this local word rather than into host memory.
    HostWord result = 0;
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, HostWord*> functor(&CProcessGroupInterface::GetTDMAutomationElementsInto,
                                                                  static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                  static_cast<int32_t>(a3), &result);
    int32_t status = InvokeGroupFunctor(functor, false, true);
    // A non-zero status is returned as 0, so a failure and a zero answer look alike. For example,
    // status 0 with a written word of 0x1000 answers 0x1000, while status -1 answers 0.
    return status == 0 ? result : 0;
}

// GetControlAutomationDataInto uses the same local-word pattern as the previous entry.
HostWord Entry74(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    HostWord result = 0;
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, HostWord*> functor(&CProcessGroupInterface::GetControlAutomationDataInto,
                                                                  static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                  static_cast<int32_t>(a3), &result);
    int32_t status = InvokeGroupFunctor(functor, false, true);
    return status == 0 ? result : 0;
}

// GroupUpdate runs without the resource-file guard and takes the host lock only above host version
// 99.
HostWord Entry75(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S0ArgGroupFunc functor(&CProcessGroupInterface::GroupUpdate);
    return InvokeGroupFunctor(functor, false, HostVersion() > 99);
}

// This entry answers 0 and takes no lock.
HostWord Entry76(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

// This entry answers 0.
HostWord Entry77(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

// This entry answers 0.
HostWord Entry78(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

// GetTypeShortInfo writes an int16_t through a2.
HostWord Entry79(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<uint32_t, int16_t*> functor(&CProcessGroupInterface::GetTypeShortInfo, static_cast<uint32_t>(a1),
                                               reinterpret_cast<int16_t*>(a2));
    return InvokeGroupFunctor(functor, true, true);
}

// GetLatencyShort is the 16-bit latency query.
HostWord Entry80(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int16_t*> functor(&CProcessGroupInterface::GetLatencyShort,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<int16_t*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// PostControlValueDelta passes the delta by value in a4.
HostWord Entry81(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t> functor(&CProcessGroupInterface::PostControlValueDelta,
                                                                static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                static_cast<int32_t>(a3), static_cast<int32_t>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// GetControlInfoA answers through the int32_t* in a4.
HostWord Entry82(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t*> functor(
        &CProcessGroupInterface::GetControlInfoA, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<int32_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// This entry answers 0 with no group call.
HostWord Entry83(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

// This entry answers 0 with no group call.
HostWord Entry84(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

// GetProcessPointer writes a pointer through the void** in a3.
HostWord Entry85(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, void**> functor(&CProcessGroupInterface::GetProcessPointer,
                                                      static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                      reinterpret_cast<void**>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// GetControlPointer is the per-control variant, with a void** in a4.
HostWord Entry86(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, void**> functor(&CProcessGroupInterface::GetControlPointer,
                                                               static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                               static_cast<int32_t>(a3), reinterpret_cast<void**>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// GetControlAtPoint turns a3 into a Point and answers the control through a4.
HostWord Entry87(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, Point, int32_t*> functor(&CProcessGroupInterface::GetControlAtPoint,
                                                               static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                               PointFromWord(a3), reinterpret_cast<int32_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// IsControlContinuous answers through an int32_t*.
HostWord Entry88(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t*> functor(
        &CProcessGroupInterface::IsControlContinuous, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<int32_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// GetControlInfoB is shaped like GetControlInfoA.
HostWord Entry89(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t*> functor(
        &CProcessGroupInterface::GetControlInfoB, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<int32_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

HostWord Entry90(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord a6, HostWord)
{
    // The first three words are packed into a SControlSpecifier on this stack frame; the group
    // gets its address, which is valid only during the call.
    CProcessGroupInterface::SControlSpecifier control = {static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                         static_cast<int32_t>(a3)};
    S4ArgGroupFunc<CProcessGroupInterface::SControlSpecifier*, int32_t, char*, int32_t> functor(
        &CProcessGroupInterface::GetControlValueStringOf, &control, static_cast<int32_t>(a4),
        reinterpret_cast<char*>(a5), static_cast<int32_t>(a6));
    return InvokeGroupFunctor(functor, true, true);
}

// EnableProcessType takes a single int32_t.
HostWord Entry91(HostWord a1, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S1ArgGroupFunc<int32_t> functor(&CProcessGroupInterface::EnableProcessType, static_cast<int32_t>(a1));
    return InvokeGroupFunctor(functor, false, true);
}

// GetTypeHoldCode writes through the int32_t* in a2.
HostWord Entry92(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<uint32_t, int32_t*> functor(&CProcessGroupInterface::GetTypeHoldCode, static_cast<uint32_t>(a1),
                                               reinterpret_cast<int32_t*>(a2));
    return InvokeGroupFunctor(functor, false, true);
}

// QueryTypeProperty takes a2 as the selector (int32_t) and a3 as the answer.
HostWord Entry93(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t*> functor(&CProcessGroupInterface::QueryTypeProperty,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<int32_t*>(a3));
    return InvokeGroupFunctor(functor, false, true);
}

// GetParameterTextA narrows a3 and a4 to int16_t and writes into the char* in a5.
HostWord Entry94(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<uint32_t, int32_t, int16_t, int16_t, char*> functor(
        &CProcessGroupInterface::GetParameterTextA, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int16_t>(a3), static_cast<int16_t>(a4), reinterpret_cast<char*>(a5));
    return InvokeGroupFunctor(functor, false, true);
}

// GetParameterTextB unpacks its words the same way as GetParameterTextA.
HostWord Entry95(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<uint32_t, int32_t, int16_t, int16_t, char*> functor(
        &CProcessGroupInterface::GetParameterTextB, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int16_t>(a3), static_cast<int16_t>(a4), reinterpret_cast<char*>(a5));
    return InvokeGroupFunctor(functor, false, true);
}

HostWord Entry96(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord a6, HostWord)
{
    // Five words go into a SParamSpecifier on the stack, the last three narrowed to int16_t; a6 is
    // the int16_t* answer.
    CProcessGroupInterface::SParamSpecifier param = {static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                     static_cast<int16_t>(a3), static_cast<int16_t>(a4),
                                                     static_cast<int16_t>(a5)};
    S2ArgGroupFunc<CProcessGroupInterface::SParamSpecifier*, int16_t*> functor(
        &CProcessGroupInterface::ParameterSpecQueryAOf, &param, reinterpret_cast<int16_t*>(a6));
    return InvokeGroupFunctor(functor, false, true);
}

HostWord Entry97(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord a6, HostWord a7)
{
    // This builds the same specifier as the previous entry, plus an int16_t from a6 and a char*
    // from a7, so all seven words are used.
    CProcessGroupInterface::SParamSpecifier param = {static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                     static_cast<int16_t>(a3), static_cast<int16_t>(a4),
                                                     static_cast<int16_t>(a5)};
    S3ArgGroupFunc<CProcessGroupInterface::SParamSpecifier*, int16_t, char*> functor(
        &CProcessGroupInterface::ParameterSpecQueryBOf, &param, static_cast<int16_t>(a6), reinterpret_cast<char*>(a7));
    return InvokeGroupFunctor(functor, false, true);
}

HostWord Entry98(HostWord, HostWord, HostWord, HostWord fourth, HostWord, HostWord, HostWord)
{
    // No group is involved: when the fourth word is a non-null pointer, the byte it points to is
    // set to 0. The call answers 0 without the lock or the guard.
    if (uint8_t* byte = reinterpret_cast<uint8_t*>(fourth))
    {
        *byte = 0;
    }
    return 0;
}

// SetControlValue passes the value by value in a4.
HostWord Entry99(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t> functor(&CProcessGroupInterface::SetControlValue,
                                                                static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                static_cast<int32_t>(a3), static_cast<int32_t>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// SetControlValueDelta is shaped like SetControlValue.
HostWord Entry100(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t> functor(&CProcessGroupInterface::SetControlValueDelta,
                                                                static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                static_cast<int32_t>(a3), static_cast<int32_t>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessErrorQuery takes only two scalars and skips the resource-file guard.
HostWord Entry101(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<uint32_t, int32_t> functor(&CProcessGroupInterface::ProcessErrorQuery, static_cast<uint32_t>(a1),
                                              static_cast<int32_t>(a2));
    return InvokeGroupFunctor(functor, false, true);
}

// ProcessLongPair takes two int32_t values, from a3 and a4.
HostWord Entry102(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t> functor(&CProcessGroupInterface::ProcessLongPair,
                                                                static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                static_cast<int32_t>(a3), static_cast<int32_t>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// ProcessShortLongQuery narrows a3 to int16_t, then takes the int32_t in a4 and the int32_t* from
// a5.
HostWord Entry103(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<uint32_t, int32_t, int16_t, int32_t, int32_t*> functor(
        &CProcessGroupInterface::ProcessShortLongQuery, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int16_t>(a3), static_cast<int32_t>(a4), reinterpret_cast<int32_t*>(a5));
    return InvokeGroupFunctor(functor, false, true);
}

// ProcessLongQueryA answers through the int32_t* in a3.
HostWord Entry104(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t*> functor(&CProcessGroupInterface::ProcessLongQueryA,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<int32_t*>(a3));
    return InvokeGroupFunctor(functor, false, true);
}

// ProcessLongQueryB takes the host lock only above host version 99 and runs without the
// resource-file guard.
HostWord Entry105(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t*> functor(&CProcessGroupInterface::ProcessLongQueryB,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<int32_t*>(a3));
    return InvokeGroupFunctor(functor, false, HostVersion() > 99);
}

// GetStemName takes a3 as int32_t and a4 as the uint8_t* output; it runs without the resource-file
// guard.
HostWord Entry108(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, uint8_t*> functor(
        &CProcessGroupInterface::GetStemName, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<uint8_t*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// GetControlDefaultValue answers through an int32_t*.
HostWord Entry109(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t*> functor(
        &CProcessGroupInterface::GetControlDefaultValue, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<int32_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// GetProcessCount answers through the int32_t* in a3.
HostWord Entry110(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t*> functor(&CProcessGroupInterface::GetProcessCount,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<int32_t*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// SetTimeCodeInfo takes only the record pointer from a1.
HostWord Entry111(HostWord a1, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S1ArgGroupFunc<SFicTimeCodeInfo*> functor(&CProcessGroupInterface::SetTimeCodeInfo,
                                              reinterpret_cast<SFicTimeCodeInfo*>(a1));
    return InvokeGroupFunctor(functor, true, true);
}

// This starts a run of eight selectors, 112 to 119, each answered with 0 and nothing else.
HostWord Entry112(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

HostWord Entry113(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

HostWord Entry114(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

HostWord Entry115(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

HostWord Entry116(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

HostWord Entry117(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

HostWord Entry118(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

HostWord Entry119(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    return 0;
}

// GetControlPageCount passes a3 as uint32_t and a4 as int16_t, both by value.
HostWord Entry120(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, uint32_t, int16_t> functor(&CProcessGroupInterface::GetControlPageCount,
                                                                 static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                 static_cast<uint32_t>(a3), static_cast<int16_t>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

HostWord Entry121(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord a6, HostWord)
{
    // Only a1 and a2 form the SProcessSpecifier; a3 to a6 go by value, with the last three
    // narrowed to int16_t.
    CProcessGroupInterface::SProcessSpecifier process = {static_cast<uint32_t>(a1), static_cast<int32_t>(a2)};
    S5ArgGroupFunc<CProcessGroupInterface::SProcessSpecifier*, uint32_t, int16_t, int16_t, int16_t> functor(
        &CProcessGroupInterface::GetControlPageEntryOf, &process, static_cast<uint32_t>(a3), static_cast<int16_t>(a4),
        static_cast<int16_t>(a5), static_cast<int16_t>(a6));
    return InvokeGroupFunctor(functor, false, true);
}

// SetHostLongPair takes two int32_t values and names no process.
HostWord Entry122(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<int32_t, int32_t> functor(&CProcessGroupInterface::SetHostLongPair, static_cast<int32_t>(a1),
                                             static_cast<int32_t>(a2));
    return InvokeGroupFunctor(functor, true, true);
}

// AudioSuiteRegionA takes the region pointer from a4.
HostWord Entry123(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, SASPRegion*> functor(
        &CProcessGroupInterface::AudioSuiteRegionA, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<SASPRegion*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// AudioSuiteRegionB has the same shape as AudioSuiteRegionA.
HostWord Entry124(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, SASPRegion*> functor(
        &CProcessGroupInterface::AudioSuiteRegionB, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<SASPRegion*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// SetHostLongSetting takes one int32_t.
HostWord Entry125(HostWord a1, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S1ArgGroupFunc<int32_t> functor(&CProcessGroupInterface::SetHostLongSetting, static_cast<int32_t>(a1));
    return InvokeGroupFunctor(functor, true, true);
}

// GetControlHighlight answers through two int16_t* outputs.
HostWord Entry126(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<uint32_t, int32_t, int32_t, int16_t*, int16_t*> functor(
        &CProcessGroupInterface::GetControlHighlight, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<int16_t*>(a4), reinterpret_cast<int16_t*>(a5));
    return InvokeGroupFunctor(functor, true, true);
}

// SetControlHighlight passes both int16_t values by value.
HostWord Entry127(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<uint32_t, int32_t, int32_t, int16_t, int16_t> functor(
        &CProcessGroupInterface::SetControlHighlight, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), static_cast<int16_t>(a4), static_cast<int16_t>(a5));
    return InvokeGroupFunctor(functor, true, true);
}

// CompareChunk takes the chunk pointer in a3 and the equality byte in a4; it runs without the
// resource-file guard.
HostWord Entry128(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, SFicPlugInChunk*, uint8_t*> functor(
        &CProcessGroupInterface::CompareChunk, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        reinterpret_cast<SFicPlugInChunk*>(a3), reinterpret_cast<uint8_t*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// HasControlPageTable is shaped like GetControlPageCount.
HostWord Entry129(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, uint32_t, int16_t> functor(&CProcessGroupInterface::HasControlPageTable,
                                                                 static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                 static_cast<uint32_t>(a3), static_cast<int16_t>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// SetProcessLong takes one int32_t value in a3.
HostWord Entry130(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t> functor(&CProcessGroupInterface::SetProcessLong,
                                                       static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                       static_cast<int32_t>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

HostWord Entry131(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord a6, HostWord a7)
{
    // A SControlSpecifier is built from a1 to a3 on the stack; a4 to a7 pass on as char*, int32_t,
    // uint32_t and int16_t*.
    CProcessGroupInterface::SControlSpecifier control = {static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                         static_cast<int32_t>(a3)};
    S5ArgGroupFunc<CProcessGroupInterface::SControlSpecifier*, char*, int32_t, uint32_t, int16_t*> functor(
        &CProcessGroupInterface::GetControlNameOfLengthOf, &control, reinterpret_cast<char*>(a4),
        static_cast<int32_t>(a5), static_cast<uint32_t>(a6), reinterpret_cast<int16_t*>(a7));
    return InvokeGroupFunctor(functor, false, true);
}

// GetBypassControlIndex answers through an int32_t*.
HostWord Entry132(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t*> functor(&CProcessGroupInterface::GetBypassControlIndex,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<int32_t*>(a3));
    return InvokeGroupFunctor(functor, false, true);
}

// QueryTypeCapability takes two uint32_t values from a3 and a4 and answers through a5.
HostWord Entry133(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<uint32_t, int32_t, uint32_t, uint32_t, int32_t*> functor(
        &CProcessGroupInterface::QueryTypeCapability, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<uint32_t>(a3), static_cast<uint32_t>(a4), reinterpret_cast<int32_t*>(a5));
    return InvokeGroupFunctor(functor, true, true);
}

// QueryTypeProperty21 answers through a uint32_t*.
HostWord Entry134(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, uint32_t*> functor(&CProcessGroupInterface::QueryTypeProperty21,
                                                         static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                         reinterpret_cast<uint32_t*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// GetProcessProperty takes a3 as a uint32_t key and a4 as the uint32_t* answer.
HostWord Entry135(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, uint32_t, uint32_t*> functor(
        &CProcessGroupInterface::GetProcessProperty, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<uint32_t>(a3), reinterpret_cast<uint32_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// GetDSPCodeInfo narrows a1 to int16_t and runs without the resource-file guard.
HostWord Entry136(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<int16_t, int32_t*, int32_t, uint32_t*> functor(
        &CProcessGroupInterface::GetDSPCodeInfo, static_cast<int16_t>(a1), reinterpret_cast<int32_t*>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<uint32_t*>(a4));
    return InvokeGroupFunctor(functor, false, true);
}

// GetStemFormats fills the SFicPlugInStemFormats record at a3.
HostWord Entry137(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, SFicPlugInStemFormats*> functor(
        &CProcessGroupInterface::GetStemFormats, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        reinterpret_cast<SFicPlugInStemFormats*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

HostWord Entry138(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord a6, HostWord)
{
    // The stem specifiers pair the words crosswise: first is {a5, a3} and second is {a6, a4}. Both
    // live on this stack frame for the call only.
    CProcessGroupInterface::SStemSpecifier first = {static_cast<int32_t>(a5), static_cast<int32_t>(a3)};
    CProcessGroupInterface::SStemSpecifier second = {static_cast<int32_t>(a6), static_cast<int32_t>(a4)};
    S4ArgGroupFunc<SFicPlugInSpec*, int32_t, CProcessGroupInterface::SStemSpecifier*,
                   CProcessGroupInterface::SStemSpecifier*>
        functor(&CProcessGroupInterface::MatchPlugInSpecStemsOf, reinterpret_cast<SFicPlugInSpec*>(a1),
                static_cast<int32_t>(a2), &first, &second);
    return InvokeGroupFunctor(functor, false, true);
}

// SetPlugInSpec hands over the spec at a3.
HostWord Entry139(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, SFicPlugInSpec*> functor(&CProcessGroupInterface::SetPlugInSpec,
                                                               static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                               reinterpret_cast<SFicPlugInSpec*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// GetPlugInSpec fills the spec at a3.
HostWord Entry140(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, SFicPlugInSpec*> functor(&CProcessGroupInterface::GetPlugInSpec,
                                                               static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                               reinterpret_cast<SFicPlugInSpec*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// PlugInSpecQueryB takes a spec pointer, an int32_t and an int32_t* answer.
HostWord Entry141(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<uint32_t, int32_t, SFicPlugInSpec*, int32_t, int32_t*> functor(
        &CProcessGroupInterface::PlugInSpecQueryB, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        reinterpret_cast<SFicPlugInSpec*>(a3), static_cast<int32_t>(a4), reinterpret_cast<int32_t*>(a5));
    return InvokeGroupFunctor(functor, true, true);
}

// PlugInSpecQueryC unpacks its words the same way as PlugInSpecQueryB.
HostWord Entry142(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<uint32_t, int32_t, SFicPlugInSpec*, int32_t, int32_t*> functor(
        &CProcessGroupInterface::PlugInSpecQueryC, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        reinterpret_cast<SFicPlugInSpec*>(a3), static_cast<int32_t>(a4), reinterpret_cast<int32_t*>(a5));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessExtA narrows a4 to its low byte without a zero test, so 0x101 arrives as 1 and 0x100 as
// 0.
HostWord Entry143(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, uint8_t> functor(&CProcessGroupInterface::ProcessExtA,
                                                                static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                static_cast<int32_t>(a3), static_cast<uint8_t>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// NotifyProcess takes the lock only above host version 99, while the resource-file guard is always
// used.
HostWord Entry144(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<uint32_t, int32_t> functor(&CProcessGroupInterface::NotifyProcess, static_cast<uint32_t>(a1),
                                              static_cast<int32_t>(a2));
    return InvokeGroupFunctor(functor, true, HostVersion() > 99);
}

// GetLatency is the 32-bit form of the latency query.
HostWord Entry145(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t*> functor(&CProcessGroupInterface::GetLatency, static_cast<uint32_t>(a1),
                                                        static_cast<int32_t>(a2), reinterpret_cast<int32_t*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// GetMeterType takes a3 as the meter and a4 as the char* answer.
HostWord Entry146(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, char*> functor(&CProcessGroupInterface::GetMeterType,
                                                              static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                              static_cast<int32_t>(a3), reinterpret_cast<char*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// CountMetersOfType narrows a3 to char, so only its low byte counts.
HostWord Entry147(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, char, int32_t*> functor(&CProcessGroupInterface::CountMetersOfType,
                                                              static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                              static_cast<char>(a3), reinterpret_cast<int32_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// FindMeterOfType takes the char type, then the int32_t n, then the int32_t* answer.
HostWord Entry148(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<uint32_t, int32_t, char, int32_t, int32_t*> functor(
        &CProcessGroupInterface::FindMeterOfType, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<char>(a3), static_cast<int32_t>(a4), reinterpret_cast<int32_t*>(a5));
    return InvokeGroupFunctor(functor, true, true);
}

// GetClipIndicator answers through a uint8_t*.
HostWord Entry149(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, uint8_t*> functor(&CProcessGroupInterface::GetClipIndicator,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<uint8_t*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// ClearClipIndicators takes only the two leading scalars.
HostWord Entry150(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<uint32_t, int32_t> functor(&CProcessGroupInterface::ClearClipIndicators, static_cast<uint32_t>(a1),
                                              static_cast<int32_t>(a2));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessExtB passes a3 and a4 as int32_t values.
HostWord Entry151(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t> functor(&CProcessGroupInterface::ProcessExtB,
                                                                static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                static_cast<int32_t>(a3), static_cast<int32_t>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessExtC answers through the int32_t* in a4.
HostWord Entry152(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t*> functor(
        &CProcessGroupInterface::ProcessExtC, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<int32_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessExtD answers through the int32_t* in a3.
HostWord Entry153(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t*> functor(&CProcessGroupInterface::ProcessExtD, static_cast<uint32_t>(a1),
                                                        static_cast<int32_t>(a2), reinterpret_cast<int32_t*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessExtE passes two int32_t values by value.
HostWord Entry154(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t> functor(&CProcessGroupInterface::ProcessExtE,
                                                                static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                static_cast<int32_t>(a3), static_cast<int32_t>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessExtF takes a3 by value and a4 as an int32_t*.
HostWord Entry155(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t*> functor(
        &CProcessGroupInterface::ProcessExtF, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<int32_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessQueryF is the one six-argument functor: four int32_t values and an int32_t* from a6.
HostWord Entry156(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord a6, HostWord)
{
    S6ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t*> functor(
        &CProcessGroupInterface::ProcessQueryF, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), static_cast<int32_t>(a4), static_cast<int32_t>(a5), reinterpret_cast<int32_t*>(a6));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessExtG narrows a4 to its low byte, like ProcessExtA.
HostWord Entry157(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, uint8_t> functor(&CProcessGroupInterface::ProcessExtG,
                                                                static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                static_cast<int32_t>(a3), static_cast<uint8_t>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// GetNumStemInfos answers the count through an int32_t*.
HostWord Entry158(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t*> functor(&CProcessGroupInterface::GetNumStemInfos,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<int32_t*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// GetStemInfo takes a3 as the index and a4 as the record it fills.
HostWord Entry159(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, SFicPlugInStemInfo*> functor(
        &CProcessGroupInterface::GetStemInfo, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<SFicPlugInStemInfo*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessQueryA cuts a5 to a uint8_t rather than testing it against zero.
HostWord Entry160(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t, uint8_t> functor(
        &CProcessGroupInterface::ProcessQueryA, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), static_cast<int32_t>(a4), static_cast<uint8_t>(a5));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessQueryB answers through a uint8_t*.
HostWord Entry161(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, uint8_t*> functor(&CProcessGroupInterface::ProcessQueryB,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<uint8_t*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessQueryC takes an untyped pointer in a4 and a uint8_t* in a5.
HostWord Entry162(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<uint32_t, int32_t, int32_t, void*, uint8_t*> functor(
        &CProcessGroupInterface::ProcessQueryC, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        static_cast<int32_t>(a3), reinterpret_cast<void*>(a4), reinterpret_cast<uint8_t*>(a5));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessQueryD takes just the two leading scalars.
HostWord Entry163(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<uint32_t, int32_t> functor(&CProcessGroupInterface::ProcessQueryD, static_cast<uint32_t>(a1),
                                              static_cast<int32_t>(a2));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessQueryE takes two more int32_t values.
HostWord Entry164(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, int32_t, int32_t> functor(&CProcessGroupInterface::ProcessQueryE,
                                                                static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                                static_cast<int32_t>(a3), static_cast<int32_t>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessTextQuery writes into the char* in a3.
HostWord Entry165(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, char*> functor(&CProcessGroupInterface::ProcessTextQuery,
                                                     static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                     reinterpret_cast<char*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// GetTypeCodeString takes a char* buffer and an int32_t* output.
HostWord Entry166(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, char*, int32_t*> functor(
        &CProcessGroupInterface::GetTypeCodeString, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        reinterpret_cast<char*>(a3), reinterpret_cast<int32_t*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// GetTypeCodeValue answers through the int32_t* in a3.
HostWord Entry167(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, int32_t*> functor(&CProcessGroupInterface::GetTypeCodeValue,
                                                        static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                        reinterpret_cast<int32_t*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessExtI passes an untyped pointer from a3.
HostWord Entry168(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, void*> functor(&CProcessGroupInterface::ProcessExtI, static_cast<uint32_t>(a1),
                                                     static_cast<int32_t>(a2), reinterpret_cast<void*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// FileListOperation takes two SFileList pointers.
HostWord Entry169(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord, HostWord, HostWord)
{
    S4ArgGroupFunc<uint32_t, int32_t, SFileList*, SFileList*> functor(
        &CProcessGroupInterface::FileListOperation, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        reinterpret_cast<SFileList*>(a3), reinterpret_cast<SFileList*>(a4));
    return InvokeGroupFunctor(functor, true, true);
}

// FileListOperationEx adds a uint8_t from a5, narrowed to its low byte.
HostWord Entry170(HostWord a1, HostWord a2, HostWord a3, HostWord a4, HostWord a5, HostWord, HostWord)
{
    S5ArgGroupFunc<uint32_t, int32_t, SFileList*, SFileList*, uint8_t> functor(
        &CProcessGroupInterface::FileListOperationEx, static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
        reinterpret_cast<SFileList*>(a3), reinterpret_cast<SFileList*>(a4), static_cast<uint8_t>(a5));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessPointerQuery passes a3 as an untyped pointer.
HostWord Entry171(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, void*> functor(&CProcessGroupInterface::ProcessPointerQuery,
                                                     static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                     reinterpret_cast<void*>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// GetProcessInterface writes an interface pointer through the IACFUnknown** in a3.
HostWord Entry172(HostWord a1, HostWord a2, HostWord a3, HostWord, HostWord, HostWord, HostWord)
{
    S3ArgGroupFunc<uint32_t, int32_t, IACFUnknown**> functor(&CProcessGroupInterface::GetProcessInterface,
                                                             static_cast<uint32_t>(a1), static_cast<int32_t>(a2),
                                                             reinterpret_cast<IACFUnknown**>(a3));
    return InvokeGroupFunctor(functor, true, true);
}

// ProcessExtJ is the last selector and takes only two scalars.
HostWord Entry173(HostWord a1, HostWord a2, HostWord, HostWord, HostWord, HostWord, HostWord)
{
    S2ArgGroupFunc<uint32_t, int32_t> functor(&CProcessGroupInterface::ProcessExtJ, static_cast<uint32_t>(a1),
                                              static_cast<int32_t>(a2));
    return InvokeGroupFunctor(functor, true, true);
}

// The table is indexed by selector and has 174 slots (0 to 173). A null slot (11, 13, 21, 26, 34,
// 60, 61, 106 or 107) answers kHostNotAvailable, while the entries that only return 0 still count
// as available.
const HostSelectorEntry entries[174] = {
    &Entry0,   &Entry1,   &Entry2,   &Entry3,   &Entry4,   &Entry5,   &Entry6,   &Entry7,   &Entry8,   &Entry9,
    &Entry10,
    nullptr,  // 11
    &Entry12,
    nullptr,  // 13
    &Entry14,  &Entry15,  &Entry16,  &Entry17,  &Entry18,  &Entry19,  &Entry20,
    nullptr,  // 21
    &Entry22,  &Entry23,  &Entry24,  &Entry25,
    nullptr,  // 26
    &Entry27,  &Entry28,  &Entry29,  &Entry30,  &Entry31,  &Entry32,  &Entry33,
    nullptr,  // 34
    &Entry35,  &Entry36,  &Entry37,  &Entry38,  &Entry39,  &Entry40,  &Entry41,  &Entry42,  &Entry43,  &Entry44,
    &Entry45,  &Entry46,  &Entry47,  &Entry48,  &Entry49,  &Entry50,  &Entry51,  &Entry52,  &Entry53,  &Entry54,
    &Entry55,  &Entry56,  &Entry57,  &Entry58,  &Entry59,
    nullptr,  // 60
    nullptr,  // 61
    &Entry62,  &Entry63,  &Entry64,  &Entry65,  &Entry66,  &Entry67,  &Entry68,  &Entry69,  &Entry70,  &Entry71,
    &Entry72,  &Entry73,  &Entry74,  &Entry75,  &Entry76,  &Entry77,  &Entry78,  &Entry79,  &Entry80,  &Entry81,
    &Entry82,  &Entry83,  &Entry84,  &Entry85,  &Entry86,  &Entry87,  &Entry88,  &Entry89,  &Entry90,  &Entry91,
    &Entry92,  &Entry93,  &Entry94,  &Entry95,  &Entry96,  &Entry97,  &Entry98,  &Entry99,  &Entry100, &Entry101,
    &Entry102, &Entry103, &Entry104, &Entry105,
    nullptr,  // 106
    nullptr,  // 107
    &Entry108, &Entry109, &Entry110, &Entry111, &Entry112, &Entry113, &Entry114, &Entry115, &Entry116, &Entry117,
    &Entry118, &Entry119, &Entry120, &Entry121, &Entry122, &Entry123, &Entry124, &Entry125, &Entry126, &Entry127,
    &Entry128, &Entry129, &Entry130, &Entry131, &Entry132, &Entry133, &Entry134, &Entry135, &Entry136, &Entry137,
    &Entry138, &Entry139, &Entry140, &Entry141, &Entry142, &Entry143, &Entry144, &Entry145, &Entry146, &Entry147,
    &Entry148, &Entry149, &Entry150, &Entry151, &Entry152, &Entry153, &Entry154, &Entry155, &Entry156, &Entry157,
    &Entry158, &Entry159, &Entry160, &Entry161, &Entry162, &Entry163, &Entry164, &Entry165, &Entry166, &Entry167,
    &Entry168, &Entry169, &Entry170, &Entry171, &Entry172, &Entry173,
};

}  // namespace

extern "C" {
// Exported with default visibility and C linkage, so the host can find the lookup routine by this
// unmangled name.
__attribute__((visibility("default"))) GetRoutineDescriptorProc _PI_GetRoutineDescriptor = &GetHostEntryForSelector;
}

CProcessGroupInterface* GetCurrentGroupInterface()
{
    // This returns the same singleton as GetProcessGroup, seen through its interface type; it is
    // null before a load and after an unload.
    return processGroup;
}

CProcessGroup* GetProcessGroup()
{
    return processGroup;
}

CFBundleRef GetPlugInBundleRef()
{
    // The reference is borrowed: callers get no retain of their own.
    return bundleRef;
}

int32_t GetPlugInResourceFile()
{
    // This is 0 after each NewMachOPlugIn.
    return plugInResourceFile;
}

int32_t InvokeGroupFunctor(SGenFuncRetLong& functor, bool useResourceFile, bool takeHostLock)
{
    // The group pointer is read once, so the lock is left on the same group it was entered on.
    CProcessGroupInterface* group = processGroup;
    // No lock is taken when the host version is 0 or there is no group yet.
    if (takeHostLock && HostVersion() != 0 && group)
    {
        group->EnterHostLock();
    }
    int32_t result;
    if (useResourceFile)
    {
        // The guard lives only in this block, so it brackets exactly the functor call.
        ResourceFileGuard guard(plugInResourceFile);
        result = CallGroupFunctorSafely(functor);
    }
    else
    {
        result = CallGroupFunctorSafely(functor);
    }
    // The conditions are tested again with a fresh version query rather than remembered.
    if (takeHostLock && HostVersion() != 0 && group)
    {
        group->LeaveHostLock();
    }
    return result;
}

int32_t GetHostEntryForSelector(uint32_t selector, HostSelectorEntry* outEntry)
{
    if (!outEntry)
    {
        // A null destination answers kHostNullOutput without touching anything.
        return kHostNullOutput;
    }
    *outEntry = nullptr;
    // The slot is cleared first, so every failure leaves it null. Selector 11 (a null slot) and
    // selector 174 (past the end) both answer kHostNotAvailable.
    if (selector >= sizeof entries / sizeof entries[0] || !entries[selector])
    {
        return kHostNotAvailable;
    }
    *outEntry = entries[selector];
    return 0;
}

namespace {

// Deletes the group and lets the bundle go; never throws.
void CloseGroup()
{
    // The bundle is released before the group is deleted.
    if (bundleRef)
    {
        CFRelease(bundleRef);
        bundleRef = nullptr;
    }
    try
    {
        // The group is deleted inside the resource-file guard, and any exception from the guard or
        // the destructor is swallowed.
        ResourceFileGuard guard(plugInResourceFile);
        if (processGroup)
        {
            CProcessGroup* group = processGroup;
            // The global is cleared before the delete, so nothing reached from the destructor sees
            // a half-deleted group through the accessors.
            processGroup = nullptr;
            delete group;
        }
    }
    catch (...)
    {}
}

}  // namespace

int32_t NewMachOPlugIn(CFBundleRef bundle)
{
    // A second load without an unload would lose the first group and bundle reference: they are
    // closed first.
    CloseGroup();
    // CFRetain gives the plug-in its own reference, which CloseGroup releases; a null bundle stays
    // null.
    bundleRef = bundle ? static_cast<CFBundleRef>(const_cast<void*>(CFRetain(bundle))) : nullptr;
    plugInResourceFile = 0;
    // Any exception from registration, creation or Initialize becomes the load result. Codes pass
    // through int16_t, so -7401 stays -7401 while 0x10000 would become 0.
    try
    {
        // View names are registered before the group is made, and CloseMachOPlugIn clears them
        // after the group is gone.
        RegisterViewNames();
        processGroup = CProcessGroup::CreateProcessGroup();
        if (!processGroup)
        {
            // Creation returning null, without throwing, has its own code.
            return kHostNoGroupCreated;
        }
        // The group reports a failed start-up as a code (it stays loaded, so that the host can
        // unload it as usual).
        return static_cast<int16_t>(processGroup->Initialize());
    }
    catch (const CDAEError& error)
    {
        // A thrown CDAEError's code is narrowed to 16 bits, like the Initialize result.
        return static_cast<int16_t>(error.code);
    }
    catch (...)
    {
        // Exceptions of any other type answer kHostUnexpectedException rather than escaping into
        // the host.
        return kHostUnexpectedException;
    }
}

void CloseMachOPlugIn()
{
    // Teardown runs in the reverse order of loading: the group and bundle go first, then the view
    // names.
    CloseGroup();
    ClearViewNames();
}
