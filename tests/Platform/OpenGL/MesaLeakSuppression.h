#pragma once

// Mesa's off-screen renderer keeps a framebuffer record per buffer it was made current with and
// never frees them; the leak checker of a test program that renders is told so. Include in one
// source file of such a program.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n";
}
