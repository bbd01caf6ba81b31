#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/SkinEngine/ElementRecorder.h"
#include "Quarn/SkinEngine/SkinParser.h"

namespace QuarnTests {

// Records the begin and end handlers a builder would register.
class CRecordingBegin : public Quarn::SkinEngine::CSkinParser::IBeginHandler
{
public:
    CRecordingBegin(std::string name, std::vector<std::string>* events, bool result = true)
        : name(std::move(name)), events(events), result(result)
    {}
    bool Execute(const Quarn::Containers::IConstNamedAttributes& attributes) override
    {
        events->push_back("+" + DescribeElement(name.c_str(), attributes));
        return result;
    }

private:
    std::string name;
    std::vector<std::string>* events;
    bool result;
};

class CRecordingEnd : public Quarn::SkinEngine::CSkinParser::IEndHandler
{
public:
    CRecordingEnd(std::string name, std::vector<std::string>* events) : name(std::move(name)), events(events) {}
    bool Execute() override
    {
        events->push_back("-" + name);
        return true;
    }

private:
    std::string name;
    std::vector<std::string>* events;
};

// A parser whose every end element, re-dispatched ones included, is recorded too.
class CTracingSkinParser : public Quarn::SkinEngine::CSkinParser
{
public:
    using CSkinParser::CSkinParser;
    bool EndElement(const char* name) override
    {
        ends.push_back(name);
        return CSkinParser::EndElement(name);
    }
    std::vector<std::string> ends;
};

// A parser over a scratch folder of skin files, with recording handlers for the UI elements
// the tests use and the root element "SKIN".
class SkinParserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quarn-skin-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        parser.SetRootElement("SKIN");
        for (const char* name : {"SKIN", "IMAGE", "ROW", "COLUMN", "IMAGE_PARAM_KNOB", "TEXT", "FAIL"})
            Register(name);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void Register(const char* name)
    {
        parser.AddBeginElementHandler(name, new CRecordingBegin(name, &events, std::string(name) != "FAIL"));
        parser.AddEndElementHandler(name, new CRecordingEnd(name, &events));
    }
    // Writes a file below the scratch folder and returns its path.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
        return path;
    }
    bool ParseSkin(const std::string& body, const char* name = "skin.xml")
    {
        return parser.Parse(Write(name, "<SKIN>" + body + "</SKIN>").c_str());
    }
    std::vector<std::string> Messages(int type = -1) const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < log.GetEntriesCount(); ++i)
        {
            if (type < 0 || log.GetMessageType(i) == type)
                texts.push_back(log.GetMessageText(i));
        }
        return texts;
    }
    // The recorded events between the SKIN element's start and end.
    std::vector<std::string> Body() const
    {
        std::vector<std::string> body(events);
        if (!body.empty() && body.front() == "+SKIN")
            body.erase(body.begin());
        if (!body.empty() && body.back() == "-SKIN")
            body.pop_back();
        return body;
    }

    std::string folder;
    Quarn::CoreUtilities::CMemMessageLog log;
    CTracingSkinParser parser{&log};
    std::vector<std::string> events;
};

}  // namespace QuarnTests
