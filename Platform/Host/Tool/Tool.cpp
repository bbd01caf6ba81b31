/*
 * Runs the host tool's command line against a plug-in session and returns its exit code. RunTool
 * parses the arguments and hands them to CRun. CRun checks every file the run reads or writes
 * before the plug-in is loaded. It then opens the session, restores a state, loads a preset,
 * applies or schedules the control settings, renders the input into the output, and writes the
 * state and the editor's picture last. After each step that can raise them, the messages the
 * instance showed and the lines the plug-in logged are gathered and printed to the error stream
 * once each. Running out of memory anywhere unwinds to RunTool, which still reports what it can.
 */
#include "Platform/Host/Tool/Tool.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <new>

#include "Platform/Host/Tool/AudioFile.h"
#include "Platform/Host/Tool/DemoSignal.h"
#include "Platform/Host/Tool/MidiText.h"
#include "Platform/Host/Tool/Renderer.h"
#include "Platform/Host/Tool/StateFile.h"
#include "Platform/Host/Tool/Summary.h"
#include "Platform/Host/Tool/ToolArguments.h"
#include "Platform/Host/Tool/ToolFiles.h"

namespace Platform {
namespace HostTool {
namespace {

std::string Lower(std::string text)
{
    // Each char is passed to tolower as unsigned char, since a negative char value (bytes above
    // 127 where char is signed) is undefined for tolower.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The index of the name: an exact match, else the one match ignoring case; -1 when none or several.
int FindName(const std::vector<std::string>& names, const std::string& name)
{
    // Exact matches are tried first, so "Mix" finds "Mix" even when "MIX" is also present and the
    // case-insensitive pass alone would call the name ambiguous.
    for (size_t index = 0; index < names.size(); ++index)
    {
        if (names[index] == name)
        {
            return static_cast<int>(index);
        }
    }
    int found = -1;
    for (size_t index = 0; index < names.size(); ++index)
    {
        if (Lower(names[index]) == Lower(name))
        {
            // A second case-insensitive match makes the name ambiguous: for names {"Mix", "MIX"}
            // and the name "mix", neither matches exactly and both match ignoring case, so the
            // result is -1.
            if (found >= 0)
            {
                return -1;
            }
            found = static_cast<int>(index);
        }
    }
    return found;
}

// Quotes each name and separates them with commas, so {"A", "B"} gives "A", "B" with the quotes
// included. An empty list gives the word none.
std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
    {
        text += (text.empty() ? "\"" : ", \"") + name + "\"";
    }
    return text.empty() ? "none" : text;
}

// Carries one run's streams and, once the session is open, that session. Fail and OutOfMemory can
// then print what the instance said before the tool's own message.
class CRun
{
public:
    CRun(std::ostream& out, std::ostream& err) : out(out), err(err) {}

    int Fail(int code, const std::string& message)
    {
        // Pending messages are printed before the error, so the instance's own explanation
        // precedes the tool's. The caller returns the code it gets back.
        ReportMessages();
        err << "quarnhost: " << message << "\n";
        return code;
    }

    int Run(const SToolOptions& options, IPlugInSession& session, const std::string& defaultBundleDir);

    // The end of a run that ran out of memory in the tool's own work: what the instance said
    // before is still told, where memory allows. Outputs not yet committed are abandoned by their
    // owners as the run unwinds, so none is left in part.
    int OutOfMemory() noexcept;

private:
    // Prints what the instance has shown its user since the last report, once each: a run without
    // a screen would otherwise pass over a refused skin in silence.
    void ReportMessages();
    // The control's index for a setting, checked against its range; -1 with the exit code's message.
    int ResolveControl(const std::vector<SControlInfo>& controls, const SControlSetting& setting, std::string& error);

    std::ostream& out;
    std::ostream& err;
    IPlugInSession* opened = nullptr;  // the session, once open
    std::vector<std::string> logged;   // what the plug-in logged, as said
};

void CRun::ReportMessages()
{
    // Until the session is open there is nothing to take, so failures during the file checks print
    // only their own message.
    if (!opened)
    {
        return;
    }
    // Continued lines are indented under their first, so each message reads as one.
    auto indented = [](std::string text) {
        // The search resumes 3 characters past each replaced newline, skipping the inserted "\n
        // ": "a\nb\nc" becomes "a\n  b\n  c".
        for (size_t line = text.find('\n'); line != std::string::npos; line = text.find('\n', line + 3))
        {
            text.replace(line, 1, "\n  ");
        }
        return text;
    };
    // A box of the editor that tells, under its title, what the plug-in logged already (a refused
    // model file is logged as the instance is made and shown again when its editor opens) is
    // not said twice.
    auto alreadyLogged = [this](const std::string& message) {
        for (const std::string& line : logged)
        {
            const std::string titled = ": " + line;
            // A message matches when it equals a logged line or ends with ": " and that line, as a
            // titled box does. Empty lines are skipped because they would match any message that
            // ends in ": ".
            if (!line.empty() && (message == line || (message.size() >= titled.size() &&
                                                      message.compare(message.size() - titled.size(), std::string::npos,
                                                                      titled) == 0)))
            {
                return true;
            }
        }
        return false;
    };
    // Logged lines accumulate across calls, so a box shown later, when the editor opens, is still
    // matched against lines logged when the instance was made. Only this call's new lines are
    // printed below.
    const std::vector<std::string> lines = opened->TakeLoggedLines();
    logged.insert(logged.end(), lines.begin(), lines.end());
    for (const std::string& message : opened->TakeMessages())
    {
        if (!alreadyLogged(message))
        {
            err << "quarnhost: warning: the instance showed: " << indented(message) << "\n";
        }
    }
    for (const std::string& line : lines)
    {
        err << "quarnhost: warning: the plug-in logged: " << indented(line) << "\n";
    }
}

int CRun::OutOfMemory() noexcept
{
    try
    {
        // A failed allocation while reporting is swallowed so that the closing line still gets its
        // chance.
        ReportMessages();
    }
    catch (const std::bad_alloc&)
    {
    }
    try
    {
        // Any exception from the stream is swallowed too: the function is noexcept, so letting one
        // escape would terminate the process.
        err << "quarnhost: memory ran out; the run stopped and wrote nothing in part\n";
    }
    catch (...)
    {
    }
    return eExitPlugIn;
}

int CRun::ResolveControl(const std::vector<SControlInfo>& controls, const SControlSetting& setting, std::string& error)
{
    std::vector<std::string> names;
    for (const SControlInfo& control : controls)
    {
        names.push_back(control.name);
    }
    int index = FindName(names, setting.name);
    if (index < 0)
    {
        error = "unknown control \"" + setting.name + "\" (--list prints the controls)";
        return -1;
    }
    const SControlInfo& control = controls[static_cast<size_t>(index)];
    // Taking the smaller and larger bound accepts a control whose minimum exceeds its maximum:
    // with minimum 1 and maximum -1, the range is -1 to 1.
    double low = std::min(control.minimum, control.maximum), high = std::max(control.minimum, control.maximum);
    if (setting.value < low || setting.value > high)
    {
        char range[96];
        // snprintf truncates rather than overflowing the buffer, giving, for example, "1.5 is
        // outside 0 to 1".
        std::snprintf(range, sizeof range, "%g is outside %g to %g", setting.value, low, high);
        error = "control \"" + control.name + "\": " + range;
        return -1;
    }
    return index;
}

int CRun::Run(const SToolOptions& options, IPlugInSession& session, const std::string& defaultBundleDir)
{
    std::string error;
    // Writing the demo signal stands alone: the run stops after it, whatever other options were
    // given.
    if (!options.writeDemo.empty())
    {
        if (!WriteDemoFile(options.writeDemo, options.sampleRate, error))
        {
            return Fail(eExitFile, error);
        }
        out << "wrote the demo signal to " << options.writeDemo << "\n";
        return eExitDone;
    }

    // Files first: every check that needs no plug-in runs before one is loaded.
    // Every file the run writes, and the temporary files written before them.
    for (const std::string* written : {&options.output, &options.saveState, &options.editorPng})
    {
        // The input is compared with each output and with the temporary path that output is
        // written through, so neither can replace the input.
        if (!written->empty() && !options.input.empty() &&
            (IsSameFile(options.input, *written) || IsSameFile(options.input, PartialPath(*written))))
        {
            return Fail(eExitArguments, *written + " is the input file or its temporary file; the input is never overwritten");
        }
    }
    if (!options.output.empty() && !options.saveState.empty() && IsSameFile(options.output, options.saveState))
    {
        return Fail(eExitArguments, "the output and the state file are the same file");
    }
    if (!options.editorPng.empty() &&
        ((!options.output.empty() && IsSameFile(options.output, options.editorPng)) ||
         (!options.saveState.empty() && IsSameFile(options.saveState, options.editorPng))))
    {
        return Fail(eExitArguments, "the editor's picture would overwrite another file the run writes");
    }
    CAudioFileReader reader;
    // The channel count and rate from the options apply only without an input file; with one, the
    // file's own values replace them.
    int channels = options.channels, rate = options.sampleRate;
    if (!options.input.empty())
    {
        if (!reader.Open(options.input, error))
        {
            return Fail(eExitFile, error);
        }
        channels = reader.GetChannels();
        rate = reader.GetSampleRate();
        if (channels != 1 && channels != 2)
        {
            return Fail(eExitFile, options.input + " has " + std::to_string(channels) +
                                       " channels; only mono (1) and stereo (2) files are processed");
        }
        if (rate < kMinSampleRate || rate > kMaxSampleRate)
        {
            return Fail(eExitFile, options.input + " is at " + std::to_string(rate) + " Hz; only files at " + SampleRateRange() +
                                       " are processed");
        }
    }
    std::vector<SMidiCCEvent> midi;
    if (!options.midi.empty() && !LoadMidiTextFile(options.midi, midi, error))
    {
        return Fail(eExitFile, error);
    }
    std::vector<uint8_t> state;
    if (!options.loadState.empty() && !ReadStateFile(options.loadState, state, error))
    {
        return Fail(eExitFile, error);
    }

    // Every output is found writable before the plug-in is loaded and the run takes its time.
    CAudioFileWriter writer;
    COutputFile stateOutput, pictureOutput;
    // The opens short-circuit, so the first output that cannot be opened stops the run, and error
    // holds its message.
    if ((!options.output.empty() && !writer.Open(options.output, rate, channels, error)) ||
        (!options.saveState.empty() && !stateOutput.Open(options.saveState, error)) ||
        (!options.editorPng.empty() && !pictureOutput.Open(options.editorPng, error)))
    {
        return Fail(eExitFile, error);
    }

    std::string bundle = options.bundle;
    if (bundle.empty())
    {
        std::string folder = options.bundleDir.empty() ? defaultBundleDir : options.bundleDir;
        // Without an explicit bundle, one is picked from the given folder or the default folder by
        // channel count: 2 channels pick the stereo build, any other count the mono one.
        bundle = folder + (channels == 2 ? "/TriluneStereo.so" : "/TriluneMono.so");
    }
    if (!session.Open(bundle, rate, channels, error))
    {
        return Fail(eExitPlugIn, "cannot run " + bundle + ": " + error);
    }
    // Set only once the open has succeeded, so earlier failures skip the message report.
    opened = &session;
    // The state is restored before the preset and the settings, so both of those override what the
    // state holds.
    if (!state.empty() && !session.SetStateChunk(state, error))
    {
        return Fail(eExitPlugIn, "restoring " + options.loadState + ": " + error);
    }
    ReportMessages();
    if (!options.preset.empty())
    {
        std::vector<std::string> presets = session.GetPresetNames();
        int index = FindName(presets, options.preset);
        if (index < 0)
        {
            return Fail(eExitPlugIn, "unknown preset \"" + options.preset + "\"; the presets are " + Joined(presets));
        }
        if (!session.LoadPreset(index, error))
        {
            return Fail(eExitPlugIn, "loading preset \"" + options.preset + "\": " + error);
        }
        ReportMessages();
    }
    std::vector<SControlInfo> controls = session.GetControls();
    std::vector<SControlSetting> settings = options.settings;
    SortControlSettings(settings);
    std::vector<SScheduledControl> scheduled;
    for (const SControlSetting& setting : settings)
    {
        // Every setting is resolved before rendering starts, so one unknown or out-of-range
        // setting fails the run. The start settings applied before it stay set on the session.
        int index = ResolveControl(controls, setting, error);
        if (index < 0)
        {
            return Fail(eExitPlugIn, error);
        }
        if (setting.IsAtStart())
        {
            if (!session.SetControl(index, setting.value, error))
            {
                return Fail(eExitPlugIn, "setting \"" + setting.name + "\": " + error);
            }
        }
        else
        {
            // A later setting is scheduled at its frame, rounded to the nearest one: 0.5 s at
            // 48000 Hz gives frame 24000.
            scheduled.push_back(SScheduledControl{std::llround(setting.time * rate), index, setting.value});
        }
    }
    if (options.list)
    {
        out << "controls of " << bundle << ":\n";
        // Listed after the preset and the start settings have been applied to the session.
        PrintControls(out, session.GetControls());
        out << "presets: " << Joined(session.GetPresetNames()) << "\n";
    }

    if (!options.output.empty())
    {
        bool fileFailed = false;
        SRenderJob job;
        job.channels = channels;
        job.sampleRate = rate;
        job.blockSize = options.blockSize;
        job.controls = scheduled;
        job.midi = midi;
        job.read = [&](float* const* buffers, int count, std::string& message) {
            int read = reader.Read(buffers, count, message);
            // Recording whether the reader or the writer failed lets a render failure be reported
            // with the file exit code rather than the plug-in one.
            fileFailed = read < 0;
            return read;
        };
        job.write = [&](const float* const* buffers, int count, std::string& message) {
            fileFailed = !writer.Write(buffers, count, message);
            return !fileFailed;
        };
        std::unique_ptr<CProgressBar> bar;
        // The bar is shown only for inputs longer than kProgressSeconds at this rate. Without an
        // input file the reader is never opened, and its frame count alone decides the test.
        if (options.progress && static_cast<double>(reader.GetFrames()) > kProgressSeconds * rate)
        {
            bar.reset(new CProgressBar(err, reader.GetFrames(), rate));
            job.progress = [&](int64_t done) { bar->Update(done); };
        }
        SRenderResult result;
        bool rendered = Render(session, job, result, error);
        if (bar)
        {
            // The bar is finished even when rendering failed, so its line ends before any error is
            // printed.
            bar->Finish();
        }
        if (!rendered)
        {
            return Fail(fileFailed ? eExitFile : eExitPlugIn, error);
        }
        // The output counts as written only once Finish succeeds; a failure here is a file error.
        if (!writer.Finish(error))
        {
            return Fail(eExitFile, error);
        }
        // A file holding fewer frames than its header announces is processed as far as it goes,
        // with a warning instead of a failure.
        if (result.input.GetFrames() < reader.GetAnnouncedFrames())
        {
            err << "quarnhost: warning: " << options.input << " ends after " << result.input.GetFrames() << " of the "
                << reader.GetAnnouncedFrames() << " frames its header announces; the frames it holds were processed\n";
        }
        PrintSummary(out, result.input, result.output, rate, result.blocks);
        if (result.unusedControls > 0 || result.unusedMidi > 0)
        {
            out << "  not applied (at or after the end): " << result.unusedControls << " control settings, " << result.unusedMidi
                << " MIDI events\n";
        }
        out << "outputs:\n";
        // Read after rendering, so these are the values the instance left at the end of the input.
        PrintOutputs(out, session.GetOutputs());
        out << "wrote " << options.output << "\n";
    }

    if (!options.saveState.empty())
    {
        std::vector<uint8_t> chunk;
        // Taken after rendering, so the saved state is the instance's state after processing and
        // any scheduled settings.
        if (!session.GetStateChunk(chunk, error))
        {
            return Fail(eExitPlugIn, "getting the state: " + error);
        }
        if (!WriteStateFile(stateOutput, chunk, error))
        {
            return Fail(eExitFile, error);
        }
        out << "wrote the state to " << options.saveState << "\n";
    }

    if (!options.editorPng.empty())
    {
        // The picture is taken last, so that running out of memory for it (the editor's windows,
        // the picture's pixels, its PNG) leaves the audio and the state as they were written.
        try
        {
            OpenGLDriver::CImage picture;
            if (!session.GetEditorPicture(picture, error))
            {
                return Fail(eExitPlugIn, "opening the editor: " + error);
            }
            ReportMessages();
            if (!WriteEditorPicture(pictureOutput, picture, error))
            {
                return Fail(eExitFile, error);
            }
            out << "wrote the editor's picture (" << picture.width << " x " << picture.height << ") to "
                << options.editorPng << "\n";
        }
        catch (const std::bad_alloc&)
        {
            // The picture's file, opened before the plug-in loaded, is abandoned so that no
            // partial PNG remains. The audio and the state written earlier are kept.
            pictureOutput.Abandon();
            return Fail(eExitPlugIn, "could not take the editor's picture: out of memory");
        }
    }
    // A last report catches anything said while rendering or saving the state.
    ReportMessages();
    return eExitDone;
}

}  // namespace

int RunTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, IPlugInSession& session,
            const std::string& defaultBundleDir)
{
    // Made outside the try block so that OutOfMemory can still reach the opened session and the
    // lines already logged.
    CRun run(out, err);
    try
    {
        SToolOptions options;
        std::string error;
        if (!ParseToolArguments(arguments, options, error))
        {
            // No session is open yet, so Fail prints only the parse error, and the usage text
            // follows it.
            run.Fail(eExitArguments, error);
            err << kToolUsage;
            return eExitArguments;
        }
        if (options.help)
        {
            out << kToolUsage;
            return eExitDone;
        }
        return run.Run(options, session, defaultBundleDir);
    }
    catch (const std::bad_alloc&)
    {
        // A failed allocation while parsing the arguments or during any step of the run ends here.
        return run.OutOfMemory();
    }
}

}  // namespace HostTool
}  // namespace Platform
