/*
 * Fills the shared registry with every name the description language knows: keywords, functions
 * and view classes. Keywords and functions are numbered by their position in their arrays. Each
 * view class gets a factory made from the Create template, which builds the view with new and
 * hands it back as a CCustomView pointer. All names go into one map, so a later registration of
 * the same name replaces an earlier one.
 */
#include "HostPluginLibrary/Views/ViewNames.h"

#include "HostPluginLibrary/ControlEditors/ControlView.h"
#include "HostPluginLibrary/ControlEditors/DialControlEditor.h"
#include "HostPluginLibrary/ControlEditors/RadioGroupControlEditor.h"
#include "HostPluginLibrary/ControlEditors/SliderControlEditor.h"
#include "HostPluginLibrary/ControlEditors/TextControlEditor.h"
#include "HostPluginLibrary/ControlEditors/TextPopupControlEditor.h"
#include "HostPluginLibrary/ControlEditors/ViewPopupControlEditor.h"
#include "HostPluginLibrary/Views/CustomView.h"
#include "HostPluginLibrary/Views/ItemListView.h"
#include "HostPluginLibrary/Views/MacControlView.h"
#include "HostPluginLibrary/Views/PictureView.h"
#include "HostPluginLibrary/Views/StaticTextView.h"
#include "HostPluginLibrary/Views/ViewDescription.h"

namespace {

template <class TView>
CCustomView* Create()
{
    return new TView();
}

}  // namespace

void RegisterViewNames()
{
    // Position is the keyword number. "left" through "inversePlate" are 0 to 12, matching
    // EDescriptionKeyword, so reordering this list changes what IsKeyword matches.
    static const char* const keywords[] = {
        "left",     "right",   "top",      "bottom",   "center", "default",  "reverse",    "cyclical",
        "plate",    "normal",  "clicked",  "disabled", "inversePlate", "editable", "horizontal", "vertical",
        "round",    "square",  "frame",    "green",    "darkGreen", "red",   "darkRed",    "blue",
        "darkBlue", "amber",   "darkAmber", "ASCII"};
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof keywords / sizeof keywords[0]); ++i)
    {
        RegisterKeyword(keywords[i], kNodeKeyword, i);
    }
    static const char* const functions[] = {"getList", "getString", "shortVersion", "longVersion"};
    // Positions 0 to 3 are the function numbers ReplaceFunctions reads: 1 is getString, and 2 and
    // 3 are the version strings.
    for (int32_t i = 0; i < 4; ++i)
    {
        RegisterKeyword(functions[i], kNodeFunction, i);
    }
    // These names are written in descriptions after "!". "Background" builds a plain CCustomView.
    RegisterViewClass("Background", &Create<CCustomView>);
    RegisterViewClass("ItemList", &Create<CItemListView>);
    RegisterViewClass("ProcessControl", &Create<CProcessControlView>);
    RegisterViewClass("ScrollControl", &Create<CScrollControlView>);
    RegisterViewClass("Slider", &Create<CSliderControlEditor>);
    RegisterViewClass("Dial", &Create<CDialControlEditor>);
    RegisterViewClass("TextEditor", &Create<CTextControlEditor>);
    RegisterViewClass("RadioGroup", &Create<CRadioGroupControlEditor>);
    RegisterViewClass("TextPopup", &Create<CTextPopupControlEditor>);
    RegisterViewClass("ViewPopup", &Create<CViewPopupControlEditor>);
    RegisterViewClass("Button", &Create<CButtonView>);
    RegisterViewClass("CheckBox", &Create<CCheckBoxView>);
    RegisterViewClass("RadioButton", &Create<CRadioButtonView>);
    RegisterViewClass("StaticText", &Create<CStaticTextView>);
    RegisterViewClass("Picture", &Create<CPictureView>);
}
