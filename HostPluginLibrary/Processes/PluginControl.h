#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// A host control value is a 32-bit long spread over the whole range: -2147483648 stands for the
// start of the control's range and 2147483647 for its end. Every value from the host reaches a
// range only through these four conversions, which are total: any long, any value (NaN and
// infinities included) and any range (reversed or empty) give a result inside the long range.
double LongToRangeValue(int32_t value, double minimum, double maximum);
int32_t RangeValueToLong(double value, double minimum, double maximum);
int32_t LongToRangeInteger(int32_t value, int32_t minimum, int32_t maximum);
int32_t RangeIntegerToLong(int32_t step, int32_t minimum, int32_t maximum);

// One automatable value of a process as the host sees it.
class CPluginControl
{
public:
    CPluginControl() = default;
    CPluginControl(const CPluginControl&) = delete;
    CPluginControl& operator=(const CPluginControl&) = delete;
    virtual ~CPluginControl() = default;

    virtual uint32_t GetID() const = 0;
    virtual int32_t GetDefaultValue() const = 0;
    virtual void SetDefaultValue(int32_t /*value*/) {}
    virtual int32_t GetNumSteps() const = 0;
    virtual int32_t TextToValue(const char* text) const = 0;
    virtual bool IsValidCharacter(char c) const = 0;
    // The name fitted to maxLength characters, as a length-prefixed text (out holds
    // maxLength + 1 bytes).
    virtual void GetName(char* out, int32_t maxLength, uint32_t resourceType) const = 0;
    virtual int32_t GetInfoA() const = 0;
    virtual int32_t GetInfoB() const = 0;
    virtual int32_t IsContinuous() const = 0;
    // A NUL-terminated text of at most maxLength characters (out holds maxLength + 1 bytes).
    virtual void ValueToText(char* out, int32_t maxLength, int32_t value) const = 0;
    virtual uint8_t IsAutomatable() const = 0;

    // The host thread reads what the audio thread or the GUI thread wrote; the value is one long
    // read and written whole, and nothing else is ordered by it.
    int32_t GetValue() const { return value.load(std::memory_order_relaxed); }
    // Stores without telling anyone: the process's SetControlValue does the rest.
    void SetValue(int32_t newValue) { value.store(newValue, std::memory_order_relaxed); }

private:
    std::atomic<int32_t> value{INT32_MIN};
};

// An integer-stepped control over [minimum, maximum].
class CPluginControl_Discrete : public CPluginControl
{
public:
    // name may hold several variants separated by line feeds, longest first.
    CPluginControl_Discrete(uint32_t id, const char* name, int32_t minimum, int32_t maximum, int32_t defaultStep,
                            bool automatable);

    uint32_t GetID() const override { return id; }
    int32_t GetDefaultValue() const override;
    void SetDefaultValue(int32_t value) override;
    int32_t GetNumSteps() const override;
    int32_t TextToValue(const char* text) const override;
    bool IsValidCharacter(char c) const override;
    void GetName(char* out, int32_t maxLength, uint32_t resourceType) const override;
    int32_t GetInfoA() const override { return 0; }
    int32_t GetInfoB() const override { return 0; }
    int32_t IsContinuous() const override { return 0; }
    void ValueToText(char* out, int32_t maxLength, int32_t value) const override;
    uint8_t IsAutomatable() const override { return automatable; }

    int32_t GetMinimum() const { return minimum; }
    int32_t GetMaximum() const { return maximum; }
    // The step the current value stands for, and the value that stands for a step.
    int32_t GetStep() const { return ValueToStep(GetValue()); }
    int32_t ValueToStep(int32_t value) const { return LongToRangeInteger(value, minimum, maximum); }
    int32_t StepToValue(int32_t step) const { return RangeIntegerToLong(step, minimum, maximum); }

protected:
    // Copies text into out (maxLength + 1 bytes), cut to maxLength characters and terminated.
    static void CopyLimited(char* out, int32_t maxLength, const char* text);

private:
    uint32_t id;
    std::string name;
    int32_t minimum;
    int32_t maximum;
    int32_t defaultStep;
    uint8_t automatable;
};

// A two-step control with a text for each state; the bypass is one.
class CPluginControl_OnOff : public CPluginControl_Discrete
{
public:
    // Null texts give "On" and "Off"; longer texts are cut to what the buffers hold.
    CPluginControl_OnOff(uint32_t id, const char* name, int32_t defaultStep, bool automatable,
                         const char* onText = nullptr, const char* offText = nullptr);

    int32_t TextToValue(const char* text) const override;
    bool IsValidCharacter(char c) const override;
    void ValueToText(char* out, int32_t maxLength, int32_t value) const override;

private:
    char onText[255];
    char offText[256];
};
