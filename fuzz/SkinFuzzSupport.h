#pragma once

// The files of one skin-format input: the fuzzer's bytes are split at each line "--8<--" into
// the main file and its neighbours part1.xml, part2.xml, ..., written beside it in a scratch
// folder of the process, so that INCLUDE and INCLUDE_ONCE reach files the fuzzer wrote too. And
// the headless window skin windows load in.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "Platform/AppKit/Driver.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "Quarn/SkinEngine/TextAndViewerElements.h"
#include "fuzz/NonRegularFiles.h"
#include "tests/Quarn/GUI/OSX/WidgetTestSupport.h"
#include "tests/ScratchFolder.h"

namespace QuarnFuzz {

inline const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        const std::string made = TestSupport::MakeScratchFolderRemovedAtExit("quarn-skin-fuzz");
        if (made.empty())
            return std::string("/tmp");
        MakeNonRegularFiles(made);
        return made;
    }();
    return folder;
}

// A skin with one persistent object of each kind and a collection, for the targets of saved
// states.
inline const char* const kPersistentSkin =
    "<SKIN width=\"200\" height=\"100\">"
    "<MODEL id=\"m\">"
    "<PARAM id=\"gain\" min=\"-12\" max=\"12\" default=\"3\" persistent=\"true\"/>"
    "<PARAM id=\"mode\" type=\"enumeration\" enum_values=\"a;b;c\" persistent=\"true\"/>"
    "<STRING id=\"title\" default=\"Trilune\" persistent=\"true\"/>"
    "<CURVE id=\"shape\" persistent=\"true\"/>"
    "<FORMULA_CURVE id=\"fshape\" formula=\"x*gain\"/><CURVE_LINK from=\"fshape\" to=\"shape\"/>"
    "<FORMULA_SURFACE id=\"plane\" formula=\"x+y\" persistent=\"true\"/>"
    "<COLLECTION id=\"bands\" count=\"2\" max_count=\"8\" persistent=\"true\">"
    "<PARAM id=\"$item_id$.level\" max=\"1\" persistent=\"true\"/></COLLECTION>"
    "</MODEL>"
    "<IMAGE image=\"red.png\"/><TEXT text=\"gain\" width=\"60\" height=\"20\"/>"
    "</SKIN>";

// A document as text; "" when it cannot be written.
inline std::string SavedText(Quarn::Serialization::CXmlDataObject& document)
{
    char* text = nullptr;
    document.SaveToString(text);
    std::unique_ptr<char[]> owned(text);
    return text != nullptr ? std::string(text) : std::string();
}

inline bool WriteFile(const std::string& path, const char* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Writes the main file as mainName and its neighbours; returns the main file's path, or an
// empty string when the folder cannot be written. Neighbours beyond the fourth are dropped, and
// those of an earlier input that this one lacks are emptied.
inline std::string WriteSkinFiles(const uint8_t* data, size_t size, const char* mainName)
{
    static const std::string separator = "\n--8<--\n";
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string& folder = ScratchFolder();
    size_t start = 0;
    for (int part = 0; part < 5; ++part)
    {
        size_t end = start <= input.size() ? input.find(separator, start) : std::string::npos;
        const size_t stop = end == std::string::npos ? input.size() : end;
        const std::string name = part == 0 ? std::string(mainName) : "part" + std::to_string(part) + ".xml";
        const char* text = start < stop ? input.data() + start : "";
        if (!WriteFile(folder + "/" + name, text, start < stop ? stop - start : 0))
            return std::string();
        start = end == std::string::npos ? input.size() + 1 : end + separator.size();
    }
    return folder + "/" + mainName;
}

inline bool CopyFile(const std::string& from, const std::string& to)
{
    FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr)
        return false;
    std::string bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        bytes.append(buffer, n);
    std::fclose(in);
    return WriteFile(to, bytes.data(), bytes.size());
}

// The images skin inputs name, in the scratch folder: red.png, green.png, blue.png, stripe.png,
// huge.png and huge.img (imagesFolder holds tile.png, stripe.png and huge.png).
inline void CopyImages(const char* imagesFolder)
{
    const std::string images(imagesFolder);
    for (const char* name : {"red.png", "green.png", "blue.png"})
        CopyFile(images + "/tile.png", ScratchFolder() + "/" + name);
    CopyFile(images + "/stripe.png", ScratchFolder() + "/stripe.png");
    // 8192 x 8192 in 8 KB, past what one image may decode to, for either reader.
    for (const char* name : {"huge.png", "huge.img"})
        CopyFile(images + "/huge.png", ScratchFolder() + "/" + name);
}

// The content view of a headless window, made once for the process and kept to its end, with the
// text and viewer elements plugged in and the images of CopyImages in the scratch folder.
// The pool and the window stay reachable, so the leak checker does not count them.
inline id gHeadlessPool = nullptr;
inline id gHeadlessWindow = nullptr;

inline id HeadlessContent(const char* imagesFolder)
{
    static id content = [&] {
        AppKitDriver::Reset();
        gHeadlessPool = objc_alloc_init(NSAutoreleasePoolClass());
        id window = gHeadlessWindow = ObjCSend<id>(objc_alloc(NSWindowClass()), "initWithContentRect:styleMask:backing:defer:",
                              NSMakeRect(100, 100, 300, 200), NSUInteger(0), NSUInteger(2), NO);
        ObjCSend(window, "setReleasedWhenClosed:", NO);
        ObjCSend(window, "makeKeyAndOrderFront:", static_cast<id>(nullptr));
        Quarn::SkinEngine::RegisterTextAndViewerElements();
        CopyImages(imagesFolder);
        return ObjCSend<id>(window, "contentView");
    }();
    return content;
}

}  // namespace QuarnFuzz
