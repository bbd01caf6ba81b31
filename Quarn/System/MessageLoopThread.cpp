/*
 * Creates the worker loop and starts its thread, returning it even when starting fails.
 */
#include "Quarn/System/MessageLoopThread.h"

namespace Quarn {
namespace System {

CMessageLoopThread* CMessageLoopThread::CreateInstance()
{
    CMessageLoopThread* loop = new CMessageLoopThread();
    loop->StartThread();
    return loop;
}

}  // namespace System
}  // namespace Quarn
