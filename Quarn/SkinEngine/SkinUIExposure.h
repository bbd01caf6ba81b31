#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "Quarn/DataModel/CaptureValueWrapper.h"
#include "Quarn/DataModel/EnumToText.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/DataModel/ParamValueToText.h"
#include "Quarn/SkinEngine/SkinModel.h"

namespace Quarn {
namespace SkinEngine {

// A description of an exposed property; texts is a ";" list of value names, else the value is
// shown with format in "{value}".
inline DataModel::Objects::CParamInfo MakeExposedInfo(int type, const char* name, float min, float max,
                                                      float defaultValue, const char* texts,
                                                      const char* format = "%.0f")
{
    DataModel::Objects::IParamValueToText* valueToText = nullptr;
    if (texts != nullptr)
        valueToText = new DataModel::Objects::CEnumToText(texts, 0);
    else
        valueToText = new DataModel::Objects::CParamValueToText(format, false, "{value}");
    return DataModel::Objects::CParamInfo(type, min, max, defaultValue, name, "", "", valueToText, true);
}

// Publishes a property of an object in the model under name, but only when the skin refers to
// the name or one of its sub-objects; make builds the wrapper (a TCaptureValueWrapper for a
// writable property, a TConstCaptureValueWrapper for a read-only one) only then. The model owns
// the wrapper; the result is the model's answer (false for a name already taken).
template <class MakeWrapper>
bool ExposeWhereReferenced(ISkinModel& model, ISkinModelExposure& registry, const std::string& name,
                           const DataModel::Objects::CParamInfo& info, MakeWrapper make)
{
    const int flags = registry.GetParamFlags(name.c_str());
    if (flags == 0)
        return true;
    typedef typename std::remove_pointer<decltype(make())>::type Wrapper;
    // Ours until the model takes it.
    std::unique_ptr<Wrapper> wrapper(make());
    wrapper->GetInfoObject() = info;
    if constexpr (std::is_base_of<SkinParamForms::Wrapper, Wrapper>::value)
        return model.AddParam(name.c_str(), static_cast<SkinParamForms::Wrapper*>(wrapper.release()), flags, 1);
    else
        return model.AddReadOnlyParam(name.c_str(), static_cast<SkinParamForms::ConstWrapper*>(wrapper.release()),
                                      flags, 1);
}

}  // namespace SkinEngine
}  // namespace Quarn
