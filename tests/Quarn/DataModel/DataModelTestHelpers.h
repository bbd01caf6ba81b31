#pragma once

#include <string>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/ParamValueToText.h"

namespace QuarnTest {

// The text a conversion gives for value, freed the way callers free it.
inline std::string TextOf(const Quarn::DataModel::Objects::IParamValueToText& conversion, float value)
{
    char* text = nullptr;
    conversion.ValueToText(value, text);
    if (text == nullptr)
        return "<null>";
    std::string result(text);
    delete[] text;
    return result;
}

// Counts the notifications of one event provider for as long as it lives.
class EventCounter
{
public:
    explicit EventCounter(Quarn::Core::IEventProvider& provider)
        : provider(provider), command(this, &EventCounter::OnEvent)
    {
        provider.AddListener(&command);
    }
    ~EventCounter() { provider.RemoveListener(&command); }

    int count = 0;

private:
    void OnEvent() { ++count; }

    Quarn::Core::IEventProvider& provider;
    Quarn::Core::TCommand<EventCounter> command;
};

// A conversion that reports its own destruction, to see who deletes what.
class SpyValueToText : public Quarn::DataModel::Objects::IParamValueToText
{
public:
    SpyValueToText(int* deletions, const char* text = "spy") : deletions(deletions), text(text) {}
    ~SpyValueToText() override { ++*deletions; }

    void ValueToText(float, char*& out) const override
    {
        out = new char[text.size() + 1];
        text.copy(out, text.size());
        out[text.size()] = '\0';
    }
    IParamValueToText* Clone() const override { return new SpyValueToText(deletions, text.c_str()); }

private:
    int* deletions;
    std::string text;
};

}  // namespace QuarnTest
