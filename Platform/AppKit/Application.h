#pragma once

// The application's window bookkeeping, shared by the window and application files.

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Driver.h"

void ApplicationAddWindow(id window);
void ApplicationRemoveWindow(id window);
void ApplicationOrderFront(id window);
void ApplicationOrderOut(id window);
// Orders the window in just above (NSWindowAbove) or below the window of that number; at the
// front when no ordered window has the number.
void ApplicationOrderRelative(id window, NSInteger place, NSInteger otherNumber);
id ApplicationKeyWindow();
void ApplicationSetKeyWindow(id window);
// Records a modal request and answers it through the scripted responder (the fallback without one).
NSInteger ApplicationAnswerModal(AppKitDriver::CModalRequest request, NSInteger fallback);
