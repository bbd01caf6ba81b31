#pragma once

// Libraries that keep process-wide records the leak checker would report: fontconfig keeps its
// configuration and caches for the process (the default font lives as long), and Mesa's
// off-screen renderer keeps a framebuffer record per buffer it was made current with and never
// frees them. Include in exactly one source file of a test program that uses either.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libOSMesa.so\n";
}
