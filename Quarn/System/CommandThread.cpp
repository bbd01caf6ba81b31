#include "Quarn/System/CommandThread.h"

namespace Quarn {
namespace System {

// The base is built unstarted: the thread must not run before the body is in place.
CCommandThread::CCommandThread(Core::ICommand* body, bool owned, bool startNow)
    : CThread(&CCommandThread::RunCommand, this, false), body(body, owned)
{
    if (startNow)
        Start();
}

CCommandThread::~CCommandThread()
{
    body.Release();
}

int CCommandThread::RunCommand(void* userData)
{
    if (userData == nullptr)
        return 0;
    CCommandThread* thread = static_cast<CCommandThread*>(userData);
    if (thread->body.Get() != nullptr)
        thread->body.Get()->Execute();
    return 0;
}

}  // namespace System
}  // namespace Quarn
