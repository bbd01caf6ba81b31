/*
 * Parses the tool's command line into SToolOptions. Each argument is matched against the known
 * options; one that takes a value consumes the next argument, and anything else, or everything
 * after "--", is collected as a file name. After the loop the number of file names is checked
 * against the mode: --write-demo takes none, --list takes up to two, and processing takes exactly
 * two, while help skips the check. Results are built in a local copy and handed to the caller only
 * on success, so a failed parse leaves the caller's options as they were.
 */
#include "Platform/Host/Tool/ToolArguments.h"

namespace Platform {
namespace HostTool {

const char kToolUsage[] =
    "usage: quarnhost [options] INPUT OUTPUT     process a WAV, AIFF or FLAC file into a 32-bit float WAV\n"
    "       quarnhost --list [options] [INPUT]   print the controls and presets (of the instance for INPUT)\n"
    "       quarnhost --write-demo FILE          write the demo signal (stereo noise and a sweep)\n"
    "options:\n"
    "  --bundle PATH              the plug-in bundle (default: TriluneStereo.so or TriluneMono.so by channels)\n"
    "  --bundles DIR              the folder holding TriluneStereo.so and TriluneMono.so\n"
    "  --block N                  frames per block, 1 to 65536 (default 512)\n"
    "  --set NAME=VALUE           set a control before the first block (value in the control's units)\n"
    "  --set NAME=VALUE@SECONDS   set a control at a time into the file\n"
    "  --preset NAME              load a preset by name\n"
    "  --load-state FILE          restore the instance's state from a file\n"
    "  --save-state FILE          write the instance's state to a file at the end\n"
    "  --editor-png FILE          open the instance's editor at the end and save its picture as PNG\n"
    "  --midi FILE                send MIDI CC events: lines of SECONDS CHANNEL CONTROLLER VALUE\n"
    "  --list                     print the controls (text, value as --set takes it, range) and the presets\n"
    "  --no-progress              no progress bar\n"
    "  --rate HZ                  sample rate, 8000 to 384000, for --write-demo and --list without INPUT (default 48000)\n"
    "  --channels N               channels for --list without INPUT (default 2)\n"
    "files: inputs are taken at 8000 to 384000 Hz; an output replaces a file whole (through a link, its\n"
    "  target), or is written into a character device or a FIFO that is read; anything else is refused\n"
    "messages the plug-in's editor shows are printed as warnings\n"
    "exit codes: 0 done, 1 bad arguments, 2 bad input or output file, 3 plug-in failure or refusal\n";

// Built from the limits rather than written out, so messages follow kMinSampleRate and
// kMaxSampleRate, e.g. "8000 to 384000 Hz".
std::string SampleRateRange()
{
    return std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz";
}

bool ParseToolArguments(const std::vector<std::string>& arguments, SToolOptions& options, std::string& error)
{
    // Filled here and copied to options only at the end, so an early return changes nothing the
    // caller holds.
    SToolOptions parsed;
    std::vector<std::string> files;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // Advances i past the value so the loop never reads it as an option or file name; at the
        // last argument it fails, e.g. a trailing "--block" gives "--block needs a value".
        auto value = [&](std::string& target) {
            if (i + 1 >= arguments.size())
            {
                error = argument + " needs a value";
                return false;
            }
            target = arguments[++i];
            return true;
        };
        std::string text;
        if (argument == "-h" || argument == "--help")
        {
            parsed.help = true;
        }
        else if (argument == "--list")
        {
            parsed.list = true;
        }
        else if (argument == "--no-progress")
        {
            parsed.progress = false;
        }
        else if (argument == "--bundle" || argument == "--bundles" || argument == "--preset" || argument == "--load-state" ||
                 argument == "--save-state" || argument == "--midi" || argument == "--write-demo" ||
                 argument == "--editor-png")
        {
            // The last branch is writeDemo because it is the only name in the condition left
            // unmatched; giving an option twice keeps the later value.
            std::string* target = argument == "--bundle"       ? &parsed.bundle
                                  : argument == "--bundles"    ? &parsed.bundleDir
                                  : argument == "--preset"     ? &parsed.preset
                                  : argument == "--load-state" ? &parsed.loadState
                                  : argument == "--save-state" ? &parsed.saveState
                                  : argument == "--midi"       ? &parsed.midi
                                  : argument == "--editor-png" ? &parsed.editorPng
                                                               : &parsed.writeDemo;
            if (!value(*target))
            {
                return false;
            }
            // An empty value is refused because an empty field means the option was not given, as
            // the --write-demo check after the loop relies on.
            if (target->empty())
            {
                error = argument + " needs a non-empty value";
                return false;
            }
        }
        else if (argument == "--block" || argument == "--rate" || argument == "--channels")
        {
            if (!value(text))
            {
                return false;
            }
            // Each option has its own bounds: block 1 to kMaxBlockSize, rate kMinSampleRate to
            // kMaxSampleRate, channels 1 or 2; e.g. "--channels 3" fails with "--channels 3: 1
            // (mono) or 2 (stereo) expected".
            bool good = argument == "--block"  ? ParseWholeNumber(text, 1, kMaxBlockSize, parsed.blockSize)
                        : argument == "--rate" ? ParseWholeNumber(text, kMinSampleRate, kMaxSampleRate, parsed.sampleRate)
                                               : ParseWholeNumber(text, 1, 2, parsed.channels);
            if (!good)
            {
                error = argument + " " + text + ": " +
                        (argument == "--block" ? "a whole number from 1 to 65536"
                         : argument == "--rate" ? "a whole number of hertz from " + SampleRateRange()
                                                : "1 (mono) or 2 (stereo)") +
                        " expected";
                return false;
            }
        }
        else if (argument == "--set")
        {
            SControlSetting setting;
            // ParseControlSetting writes its own message into error; settings are kept in
            // command-line order, and --set may repeat.
            if (!value(text) || !ParseControlSetting(text, setting, error))
            {
                return false;
            }
            parsed.settings.push_back(setting);
        }
        else if (argument == "--")
        {
            // "--" ends the options: every later argument is a file name even if it starts with
            // '-'.
            files.insert(files.end(), arguments.begin() + static_cast<long>(i) + 1, arguments.end());
            break;
        }
        else if (argument.size() > 1 && argument[0] == '-')
        {
            error = "unknown option " + argument;
            return false;
        }
        else
        {
            files.push_back(argument);
        }
    }
    // With help the file names are not checked, so "--help" alone succeeds.
    if (!parsed.help)
    {
        if (!parsed.writeDemo.empty())
        {
            if (!files.empty())
            {
                error = "--write-demo takes no other file names";
                return false;
            }
        }
        else if (files.size() > 2 || (files.size() < 2 && !parsed.list))
        {
            error = files.size() > 2 ? "too many file names" : "an INPUT and an OUTPUT file are needed";
            return false;
        }
        // The first name is the input and the second the output; for --list with one name only the
        // input is set.
        if (files.size() >= 1)
        {
            parsed.input = files[0];
        }
        if (files.size() == 2)
        {
            parsed.output = files[1];
        }
    }
    options = parsed;
    return true;
}

}  // namespace HostTool
}  // namespace Platform
