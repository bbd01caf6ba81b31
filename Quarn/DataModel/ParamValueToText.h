#pragma once

#include "Quarn/Core/CharString.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/MessageLog.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Turns one value of a parameter into display text.
class IParamValueToText
{
public:
    // Always hands back a new NUL-terminated text allocated with new[]; the caller frees it
    // with delete[].
    virtual void ValueToText(float value, char*& text) const = 0;
    // A new, independent conversion of the same class, owned by the caller.
    virtual IParamValueToText* Clone() const = 0;
    virtual ~IParamValueToText() {}
};

// A number printed with a printf-style format, optionally rounded to significant digits and
// scaled to an SI prefix, placed into a template ("{value}" by default).
class CParamValueToText : public virtual IParamValueToText
{
public:
    // The SI prefix for micro: the single byte of the ISO 8859-1 and Mac OS Roman micro sign.
    static const char kMicroSign = '\xB5';
    // What a format that could read more than one double (or anything but a double) is
    // replaced by when a number is printed.
    static const char* const kFallbackFormat;
    // Longest printed number, terminating NUL included.
    enum
    {
        kNumberBufferSize = 512
    };
    // Where a text stops growing, in bytes (the longest attribute value a skin may write): each
    // "{value}" of seven bytes may print a number of 511, so a long content would make texts
    // seventy times its length at every change. The expansion ends once the text reaches it.
    static const int kMaxTextLength = 256 << 10;

    CParamValueToText(const char* format = "%.2f", bool valueSuffix = false, const char* content = "{value}");
    // Same settings, its own empty changed event.
    CParamValueToText(const CParamValueToText& other);
    ~CParamValueToText() override;

    // Each setter stores and fires the changed event only when the setting really changes.
    void SetContent(const char* content);
    void SetValueFormat(const char* format);
    void SetValueSuffix(bool valueSuffix);
    void SetSignificantDigits(int significantDigits);
    // A skin's "value_format" attribute: the part of the number format between "%" and "f"
    // (".1" gives "%.1f"). Taken only when it is not empty and made of ".+- 0123456789";
    // otherwise the format stays as it is and a warning naming the skin file goes to the log
    // (when there is one). Returns whether the part was taken.
    bool SetSkinValueFormat(const char* part, const char* skinPath, Core::IMessageLog* log);

    const char* GetContent() const;
    const char* GetValueFormat() const;
    bool GetValueSuffix() const;
    int GetSignificantDigits() const;

    Core::IEventProvider& GetChangedEvent() const;

    void ValueToText(float value, char*& text) const override;
    IParamValueToText* Clone() const override;

    // The number rules on their own: significant digits, SI prefix, format. Appends the printed
    // number and its prefix to out.
    void PrintNumber(float value, Core::CCharString& out) const;

    // True when format prints at most one number, and that number as a double: literal text,
    // "%%" and one floating-point conversion (flags, digit width and precision, an optional 'l').
    // Anything else could read arguments that are not there.
    static bool IsSafeNumberFormat(const char* format);

protected:
    CParamValueToText& operator=(const CParamValueToText&) = delete;

    // Expands the template; ReplacePlaceholder decides which placeholders are known.
    void ExpandContent(float value, Core::CCharString& out) const;
    // placeholder is the text from "{" to "}" inclusive (length characters). Appends the
    // replacement and returns true when the placeholder is known.
    virtual bool ReplacePlaceholder(const char* placeholder, int length, float value, Core::CCharString& out) const;
    void NotifyChanged();

private:
    Core::CCharString content;
    Core::CCharString format;
    bool valueSuffix;
    mutable Core::CEventProvider changed;
    int significantDigits;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
