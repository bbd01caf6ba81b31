#pragma once

// What the view tests share: a port over a bitmap, a resource file of their own, counted yields,
// and big-endian resource data.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Carbon/InputState.h"
#include "Platform/Carbon/ResourceRegistry.h"
#include "Platform/QuickDraw/Recorder.h"

namespace ViewTest {

inline Rect R(int top, int left, int bottom, int right)
{
    return Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                static_cast<int16_t>(right)};
}

inline Point At(int h, int v)
{
    return Point{static_cast<int16_t>(v), static_cast<int16_t>(h)};
}

// A 200 x 200 port, an open resource file of the test's own, reset input, and a count of the
// times the host was given time.
class CViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        port = Platform::NewPort(200, 200);
        Platform::ClearResources(kKey);
        file = Platform::OpenResourceFile(kKey);
        Platform::ResetInput();
        Platform::SetEventAvailWatcher([this](EventMask) { ++yields; });
        Platform::ClearCalls();
    }
    void TearDown() override
    {
        Platform::ResetInput();
        Platform::CloseResourceFile(file);
        Platform::ClearResources(kKey);
        Platform::DisposePort(port);
    }
    void AddResource(const char (&type)[5], int16_t id, const std::vector<uint8_t>& data)
    {
        Platform::CloseResourceFile(file);
        Platform::AddResource(kKey, FourCharCode(type), id, "", data.data(), data.size());
        file = Platform::OpenResourceFile(kKey);
    }
    static EventRecord MouseDown(int h, int v, uint16_t modifiers = 0, uint32_t message = 0)
    {
        EventRecord event = {};
        event.what = mouseDown;
        event.message = message;
        event.where = At(h, v);
        event.modifiers = modifiers;
        return event;
    }

    static constexpr const char* kKey = "/views/test.bundle";
    GrafPtr port = nullptr;
    int16_t file = 0;
    int yields = 0;
};

// Big-endian resource data.
class CBytes
{
public:
    CBytes& Word(int value)
    {
        bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        return *this;
    }
    CBytes& Byte(int value)
    {
        bytes.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    CBytes& Rect(int top, int left, int bottom, int right) { return Word(top).Word(left).Word(bottom).Word(right); }
    CBytes& Pascal(const std::string& text)
    {
        Byte(static_cast<int>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // One dialog item: reserved, rectangle, type, data (padded to an even length).
    CBytes& Item(int type, ::Rect rect, const std::string& data)
    {
        Word(0).Word(0).Rect(rect.top, rect.left, rect.bottom, rect.right).Byte(type).Pascal(data);
        if (data.size() % 2)
        {
            Byte(0);
        }
        return *this;
    }
    CBytes& ItemWithID(int type, ::Rect rect, int id)
    {
        return Word(0).Word(0).Rect(rect.top, rect.left, rect.bottom, rect.right).Byte(type).Byte(2).Word(id);
    }
    std::vector<uint8_t> bytes;
};

}  // namespace ViewTest
