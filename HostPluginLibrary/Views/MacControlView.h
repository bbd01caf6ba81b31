#pragma once

#include <string>

#include "HostPluginLibrary/Views/CustomView.h"

// A Mac OS control (push button, check box, radio button or a 'CNTL' resource) that exists while
// a port is bound. Its value is not read back.
class CMacControlView : public CCustomView
{
public:
    ~CMacControlView() override;

    // The control definition; the base class has none (CDAEError -7400).
    virtual int16_t GetProcID();
    virtual ControlRef CreateControl();

    void SetPort(GrafPtr port) override;
    void Offset(int16_t dh, int16_t dv) override;
    void DrawContents(const Rect* area) override;
    void Click(const EventRecord* event) override;
    void ReadDescription(CDescriptionReader& reader) override;

    void SetTitle(const std::string& newTitle) { title = newTitle.substr(0, 255); }
    ControlRef GetControl() const { return control; }

protected:
    void SetControlRange(int16_t newMinimum, int16_t newMaximum, int16_t newValue)
    {
        minimum = newMinimum;
        maximum = newMaximum;
        value = newValue;
    }

private:
    ControlRef control = nullptr;
    std::string title;
    int16_t minimum = 0;
    int16_t maximum = 1;
    int16_t value = 0;
    bool firstDraw = false;
};

class CButtonView : public CMacControlView
{
public:
    int16_t GetProcID() override { return 0; }
};

class CCheckBoxView : public CMacControlView
{
public:
    int16_t GetProcID() override { return 1; }
};

class CRadioButtonView : public CMacControlView
{
public:
    int16_t GetProcID() override { return 2; }
};

// A control made from the bundle's 'CNTL' resource, placed at the view's top-left.
class CResControlView : public CMacControlView
{
public:
    CResControlView() { SetControlRange(0, 0, 0); }
    ControlRef CreateControl() override;
    void SetResID(int16_t id) { resID = id; }

private:
    int16_t resID = -1;
};
