#pragma once

// The application's window bookkeeping, shared by the window and application files.

#include "Platform/AppKit/AppKit.h"

void ApplicationAddWindow(id window);
void ApplicationRemoveWindow(id window);
void ApplicationOrderFront(id window);
void ApplicationOrderOut(id window);
id ApplicationKeyWindow();
void ApplicationSetKeyWindow(id window);
