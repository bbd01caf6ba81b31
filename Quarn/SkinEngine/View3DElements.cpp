/*
 * Adds the skin element builders for a 3D viewer and for the curves, color surface and grid
 * objects placed inside it. VIEW_3D charges its pixel area against the parser's load account. It
 * then adopts the native viewer, pushes the viewer's root object as the current 3D parent and
 * records the pixel bound in the thread-local viewPixels. Each object builder needs a current 3D
 * parent. It adds itself as that parent's child, pushes itself, reads its attributes and opens a
 * draw allowance bounded by viewPixels. Every builder pushes exactly one 3D parent, an empty one
 * when refused, so the pops at each element's end stay paired with the pushes.
 */
#include "Quarn/SkinEngine/View3DElements.h"

#include <memory>
#include <string>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/DataModel/CaptureValueWrapper.h"
#include "Quarn/GUI/OpenGL/3DColorSurface.h"
#include "Quarn/GUI/OpenGL/3DGrid.h"
#include "Quarn/GUI/OpenGL/3DXYZCurves.h"
#include "Quarn/GUI/OpenGL/GUI3DObjectViewer.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinParser.h"
#include "Quarn/SkinEngine/SkinUI.h"
#include "Quarn/SkinEngine/SkinUIElementsHandler.h"
#include "Quarn/SkinEngine/TextAndViewerElements.h"
#include "Quarn/SkinEngine/XYWidgetElements.h"

namespace Quarn {
namespace SkinEngine {

namespace {

using Containers::CNamedAttributes;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::eParamTypeBoolean;
using DataModel::Objects::eParamTypeFloat;
using DataModel::Objects::eParamTypeInteger;
using GUI::OpenGL::CGUI3DObjectViewer;
using GUI::OpenGL::I3DObject;
typedef CSkinUIElementsHandler Handler;
typedef Containers::IConstNamedAttributes Attributes;

// Wraps an object's getter and setter as a writable parameter with a CParamInfo. T is the type
// both read and written.
template <class Obj, class T>
using TWritable = DataModel::TCaptureValueWrapper<Obj, DataModel::Objects::IConstParamInfo, CParamInfo, T, T,
                                                  Core::IEventProvider>;

// The pixels of the view whose objects are being built: what their points per draw are bounded
// by. Parses may run on several threads at once.
thread_local double viewPixels = 0.0;

// Does nothing when the handler has no log.
void LogError(Handler& handler, const char* text)
{
    if (handler.GetLog() != nullptr)
        handler.GetLog()->AddMessage(Core::IMessageLog::eError, text, 0);
}

// Applies the attributes every 3D object shares. Opacity defaults to 1, visibility stays on unless
// the attribute is "false", and the position defaults to the origin. Opacity is exposed as a float
// from 0 to 1, and visibility as a boolean whose texts are "false;true". Both exposures run, and
// the result is true only if both succeed.
bool Apply3DObjectAttributes(Handler& handler, I3DObject* object, const Attributes& attributes)
{
    object->SetOpacity(CNamedAttributes::GetFloat(attributes, "opacity", 1.0f));
    object->SetVisible(!Handler::Is(attributes, "visible", "false"));
    const float position[3] = {CNamedAttributes::GetFloat(attributes, "x_position", 0.0f),
                               CNamedAttributes::GetFloat(attributes, "y_position", 0.0f),
                               CNamedAttributes::GetFloat(attributes, "z_position", 0.0f)};
    object->SetPosition(position);
    const bool opacity = ExposeElementProperty(handler, attributes, "opacity", eParamTypeFloat, 0, 1,
                                               object->GetOpacity(), nullptr, [object] {
                                                   return new TWritable<I3DObject, float>(
                                                       object, [](I3DObject& o) { return o.GetOpacity(); },
                                                       [](I3DObject& o, float v) { o.SetOpacity(v); });
                                               });
    const bool visible = ExposeElementProperty(handler, attributes, "visible", eParamTypeBoolean, 0, 1,
                                               object->IsVisible() ? 1.0f : 0.0f, "false;true", [object] {
                                                   return new TWritable<I3DObject, bool>(
                                                       object, [](I3DObject& o) { return o.IsVisible(); },
                                                       [](I3DObject& o, bool v) { o.SetVisible(v); });
                                               });
    return opacity && visible;
}

// The first steps of every 3D object: under the current 3D parent, on the 3D parent stack. A
// refused object still takes its place on the stack (empty), so that its end keeps the viewer's.
template <class Object, class Make>
Object* Create3DObject(Handler& handler, const Attributes& attributes, bool& ok, Make make)
{
    // The current 3D parent is treated as an I3DObject. It is either the viewer's root or an
    // object pushed below.
    auto* parent = static_cast<I3DObject*>(handler.Current3DParent());
    if (parent == nullptr)
    {
        LogError(handler, "Cannot create 3D Object outside of a 3D Viewer");
        handler.Push3DParent(nullptr);
        ok = false;
        return nullptr;
    }
    // The object is attached to its parent and pushed before the attributes are read. A failure in
    // them only sets ok, and the object is still returned so the caller can finish it.
    Object* object = make();
    parent->AddChild(object);
    handler.Push3DParent(static_cast<I3DObject*>(object));
    ok = Apply3DObjectAttributes(handler, object, attributes);
    return object;
}

// Returns null when the config is not a CParamViewerConfig. Callers skip such axes.
DataModel::Controls::CParamViewerConfig* Writable(DataModel::Controls::IParamViewerConfig& config)
{
    return dynamic_cast<DataModel::Controls::CParamViewerConfig*>(&config);
}

// Builds an XY curves object. Both curves start on the placeholder curve and are rebound only when
// their id attribute is present. The default is 1024 points, and the color falls back to the
// current text color.
bool BuildXYCurves3D(Handler& handler, const Attributes& attributes)
{
    bool ok = false;
    ISkinCurve& placeholder = handler.GetSkinUI()->GetModel().GetPlaceholderCurve();
    auto* curves = Create3DObject<DataModel::GUIWidgets::C3DXYZCurves>(
        handler, attributes, ok, [&] { return new DataModel::GUIWidgets::C3DXYZCurves(placeholder, placeholder); });
    if (curves == nullptr)
        return false;
    if (Handler::Has(attributes, "x_curve_id"))
        handler.BindCurve(curves->GetViewer(0), attributes, "x_");
    if (Handler::Has(attributes, "y_curve_id"))
        handler.BindCurve(curves->GetViewer(1), attributes, "y_");
    bool read = ReadCurveViewerAttributes(handler, curves->GetViewer(0), attributes, "x_curve.");
    // The call comes before "&& read", so both curve viewers are always read.
    read = ReadCurveViewerAttributes(handler, curves->GetViewer(1), attributes, "y_curve.") && read;
    curves->SetColor(CNamedAttributes::GetColor(attributes, "color", handler.CurrentTextColor()));
    curves->SetPointsCount(CNamedAttributes::GetInt(attributes, "positions_count", 1024));
    // The draw weight is the sum of both curves' sample weights. A refusal returns at once, with
    // the object already attached and pushed.
    if (!OpenDrawAllowance(handler, "XY_CURVES_3D", curves->GetAllowance(), Core::CLoadAccount::eViewPoints,
                           DrawSampleWeight(handler, attributes.GetValue("x_curve_id"), false) +
                               DrawSampleWeight(handler, attributes.GetValue("y_curve_id"), false),
                           double(curves->GetPointsCount()), viewPixels))
        return false;
    typedef DataModel::GUIWidgets::C3DXYZCurves Curves;
    const bool exposed = ExposeElementProperty(handler, attributes, "positions_count", eParamTypeInteger, 0,
                                               2147483648.0f, float(curves->GetPointsCount()), nullptr, [curves] {
                                                   return new TWritable<Curves, int>(
                                                       curves, [](Curves& c) { return c.GetPointsCount(); },
                                                       [](Curves& c, int v) { c.SetPointsCount(v); });
                                               });
    return ok && read && exposed;
}

// Builds a color surface. The low color defaults to black, the high color to white, and the
// surface is bound only when surface_id is present.
bool BuildColorSurface3D(Handler& handler, const Attributes& attributes)
{
    bool ok = false;
    ISkinSurface& placeholder = handler.GetSkinUI()->GetModel().GetPlaceholderSurface();
    auto* surface = Create3DObject<DataModel::GUIWidgets::C3DColorSurface>(
        handler, attributes, ok, [&] { return new DataModel::GUIWidgets::C3DColorSurface(placeholder); });
    if (surface == nullptr)
        return false;
    if (Handler::Has(attributes, "surface_id"))
        handler.BindSurface(surface->GetSurfaceViewer(), attributes);
    auto& viewer = surface->GetSurfaceViewer();
    bool read = true;
    const char* prefixes[3] = {"x_", "y_", "z_"};
    DataModel::Controls::IParamViewerConfig* configs[3] = {&viewer.GetXConfig(), &viewer.GetYConfig(),
                                                           &viewer.GetZConfig()};
    // An axis whose config is not writable is skipped without counting as a failure.
    for (int axis = 0; axis < 3; ++axis)
        if (auto* config = Writable(*configs[axis]))
            read = handler.ReadViewerConfigAttributes(*config, attributes, prefixes[axis]) && read;
    surface->SetLowColor(CNamedAttributes::GetColor(attributes, "low_color", Graphics::CColor(0, 0, 0)));
    surface->SetHighColor(CNamedAttributes::GetColor(attributes, "high_color", Graphics::CColor(255, 255, 255)));
    // "points" gives 0 and "wireframe" gives 1. Anything else, including an absent attribute,
    // gives 2.
    const int style = Handler::Is(attributes, "draw_style", "points")      ? 0
                      : Handler::Is(attributes, "draw_style", "wireframe") ? 1
                                                                           : 2;
    surface->SetPolygonMode(style);
    if (!OpenDrawAllowance(handler, "COLOR_SURFACE_3D", surface->GetAllowance(), Core::CLoadAccount::eViewPoints,
                           DrawSampleWeight(handler, attributes.GetValue("surface_id"), true),
                           surface->GetAskedPoints(), viewPixels))
        return false;
    typedef DataModel::GUIWidgets::C3DColorSurface Surface;
    // The texts start at the value 1: the published style is wireframe or solid.
    const bool exposed = ExposeElementProperty(handler, attributes, "draw_style", eParamTypeInteger, 1, 2,
                                               float(surface->GetPolygonMode()), "wireframe;solid", [surface] {
                                                   return new TWritable<Surface, int>(
                                                       surface, [](Surface& s) { return s.GetPolygonMode(); },
                                                       [](Surface& s, int v) { s.SetPolygonMode(v); });
                                               });
    return ok && read && exposed;
}

// Builds a grid. All three axes start on the placeholder parameter's info. Each axis reads its
// prefixed config attributes and is bound only when its own param_info_id is present, for example
// "y_param_info_id".
bool BuildGrid3D(Handler& handler, const Attributes& attributes)
{
    bool ok = false;
    const DataModel::Objects::IConstParamInfo* info = &handler.GetSkinUI()->GetModel().GetPlaceholderParam().GetInfo();
    auto* grid = Create3DObject<DataModel::GUIWidgets::C3DGrid>(
        handler, attributes, ok, [&] { return new DataModel::GUIWidgets::C3DGrid(info, info, info); });
    if (grid == nullptr)
        return false;
    const char* prefixes[3] = {"x_", "y_", "z_"};
    for (int axis = 0; axis < 3; ++axis)
    {
        ok = handler.ReadViewerConfigAttributes(grid->GetConfig(axis), attributes, prefixes[axis]) && ok;
        if (Handler::Has(attributes, (std::string(prefixes[axis]) + "param_info_id").c_str()))
            handler.BindParamInfo(grid->GetConfig(axis), attributes, prefixes[axis]);
    }
    return ok;
}

// Publishes the viewer's values under the element's id. The three axis ratios are floats from 0 to
// 1. The six viewpoint values are tied to their change events and to the viewer's capture. The GL
// vendor, renderer and version strings are published read-only. Every exposure runs, and the
// result is true only if all succeed.
bool ExposeViewer(Handler& handler, CGUI3DObjectViewer* viewer, const Attributes& attributes, bool persistent)
{
    typedef CGUI3DObjectViewer Viewer;
    typedef TWritable<Viewer, float> Wrapper;
    bool ok = true;
    struct CRatio
    {
        const char* name;
        float (Viewer::*get)() const;
        void (Viewer::*set)(float);
    };
    const CRatio ratios[] = {{"x_ratio", &Viewer::GetXRatio, &Viewer::SetXRatio},
                             {"y_ratio", &Viewer::GetYRatio, &Viewer::SetYRatio},
                             {"z_ratio", &Viewer::GetZRatio, &Viewer::SetZRatio}};
    for (const CRatio& r : ratios)
    {
        // The member pointers are copied out of the local array, so the lambdas hold their own
        // values rather than a reference into ratios.
        auto get = r.get;
        auto set = r.set;
        ok = ExposeElementProperty(handler, attributes, r.name, eParamTypeFloat, 0, 1, (viewer->*get)(), nullptr,
                                   [viewer, get, set] {
                                       return new Wrapper(
                                           viewer, [get](Viewer& v) { return (v.*get)(); },
                                           [set](Viewer& v, float value) { (v.*set)(value); });
                                   }) &&
             ok;
    }
    // The skin UI is given the viewer's capture events, the same events the viewpoint wrappers
    // below report.
    handler.GetSkinUI()->WatchCapture(&viewer->GetCaptureEvents());

    struct CValue
    {
        const char* name;
        float min, max;
        float (Viewer::*get)() const;
        void (Viewer::*set)(float);
        Core::IEventProvider& (Viewer::*changed)();
    };
    // Translation x and y range over -10 to 10, translation z over -20 to 0, and each rotation
    // over -180 to 180.
    const CValue values[] = {
        {"transform.tx", -10, 10, &Viewer::GetTranslationX, &Viewer::SetTranslationX, &Viewer::GetTranslationXChangedEvent},
        {"transform.ty", -10, 10, &Viewer::GetTranslationY, &Viewer::SetTranslationY, &Viewer::GetTranslationYChangedEvent},
        {"transform.tz", -20, 0, &Viewer::GetTranslationZ, &Viewer::SetTranslationZ, &Viewer::GetTranslationZChangedEvent},
        {"transform.rx", -180, 180, &Viewer::GetRotationX, &Viewer::SetRotationX, &Viewer::GetRotationXChangedEvent},
        {"transform.ry", -180, 180, &Viewer::GetRotationY, &Viewer::SetRotationY, &Viewer::GetRotationYChangedEvent},
        {"transform.rz", -180, 180, &Viewer::GetRotationZ, &Viewer::SetRotationZ, &Viewer::GetRotationZChangedEvent}};
    auto& capture = viewer->GetCaptureEvents();
    for (const CValue& value : values)
    {
        auto get = value.get;
        auto set = value.set;
        Core::IEventProvider* changed = &(viewer->*value.changed)();
        // The user's drag on the view is the wrapper's capture, so links see one gesture.
        ok = ExposeElementProperty(handler, attributes, value.name, eParamTypeFloat, value.min, value.max,
                                   (viewer->*get)(), nullptr,
                                   [viewer, get, set, changed, &capture] {
                                       return new Wrapper(
                                           viewer, [get](Viewer& v) { return (v.*get)(); },
                                           [set](Viewer& v, float x) { (v.*set)(x); }, nullptr, nullptr, changed,
                                           &capture.GetCaptureBeginEvent(), &capture.GetCaptureEndEvent());
                                   }) &&
             ok;
        // Persistent viewpoints add each value's full name to the factory's ids. For example, id
        // "view" gives "view.transform.rz".
        if (persistent)
            handler.GetModelFactory().AppendId((Handler::Text(attributes, "id") + "." + value.name).c_str());
    }
    typedef DataModel::TConstCaptureValueWrapper<Viewer, DataModel::Objects::IConstStringInfo,
                                                 DataModel::Objects::CStringInfo, const char*, Core::IEventProvider>
        Text;
    struct CText
    {
        const char* name;
        const Core::CCharString& (Viewer::*get)() const;
    };
    const CText texts[] = {{"vendor", &Viewer::GetGLVendor},
                           {"renderer", &Viewer::GetGLRenderer},
                           {"version", &Viewer::GetGLVersion}};
    CSkinModelFactory& factory = handler.GetModelFactory();
    for (const CText& text : texts)
    {
        const std::string name = Handler::Text(attributes, "id") + "." + text.name;
        // A string is published only when the reference registry has flags for its name.
        if (factory.GetReferenceRegistry()->GetFlags(name.c_str()) == 0)
            continue;
        auto get = text.get;
        // Read when asked: the implementation is known once the view has its context.
        auto* wrapper = new Text(viewer, [get](Viewer& v) { return (v.*get)().GetCString(); });
        wrapper->GetInfoObject().SetName(name.c_str());
        ok = factory.GetModel()->AddReadOnlyString(name.c_str(), wrapper, 7, 1) && ok;
    }
    return ok;
}

// Returns true without charging anything when there is no parser or no load account. Otherwise the
// viewer's pixel allowance is opened on the view-pixels account and the whole area is charged at
// once.
bool OpenViewPixels(Handler& handler, CGUI3DObjectViewer& viewer, double pixels)
{
    CSkinParser* parser = handler.GetParser();
    if (parser == nullptr || parser->GetAccount() == nullptr)
        return true;
    Graphics::CDrawAllowance& allowance = viewer.GetPixelAllowance();
    allowance.Open(parser->GetAccount(), Core::CLoadAccount::eViewPixels, 1, false);
    if (allowance.Charge(pixels, pixels, true))
        return true;
    // Refused for the load's memory as a whole, not for the views' pixels: the account says so.
    if (parser->GetAccount()->GetSpentKind() == Core::CLoadAccount::eMemory)
    {
        parser->RefuseLoad("VIEW_3D", nullptr);
        return false;
    }
    Core::CCharString message;
    message.Format("VIEW_3D: the skin's 3D views have more than %zu pixels in all; the rest is skipped",
                   parser->GetAccount()->GetLimit(Core::CLoadAccount::eViewPixels));
    parser->RefuseLoad("VIEW_3D", message.GetCString());
    return false;
}

// Builds a 3D viewer. A viewer nested in another, or one refused pixels, pushes an empty 3D parent
// and repeats the current parent, so the element's end pops stay paired.
bool BuildView3D(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    if (handler.Current3DParent() != nullptr)
    {
        LogError(handler, "Cannot instantiate a 3D viewer within another");
        // The end of this element pops a 3D parent and a parent: keep the outer viewer's, and
        // give the objects inside nowhere to go.
        handler.Push3DParent(nullptr);
        handler.PushParent(handler.CurrentNativeParent(), handler.CurrentLightParent());
        return false;
    }
    // The root is held by made only while the viewer is being constructed on it.
    std::unique_ptr<GUI::OpenGL::C3DCompositeObject> made(new GUI::OpenGL::C3DCompositeObject());
    std::unique_ptr<CGUI3DObjectViewer> held(new CGUI3DObjectViewer(made.get()));
    GUI::OpenGL::C3DCompositeObject* root = made.release();
    const CElementSize size(attributes);
    // The view's buffers are pixels of the editor: taken from the load's account before any is
    // made, and again whenever the view is sized. A view refused here is nobody's yet.
    const double pixels = double(size.size.width > 0 ? size.size.width : 0) * double(size.size.height > 0 ? size.size.height : 0);
    if (!OpenViewPixels(handler, *held, pixels))
    {
        held.reset();
        handler.Push3DParent(nullptr);
        handler.PushParent(handler.CurrentNativeParent(), handler.CurrentLightParent());
        return false;
    }
    // Only after adoption is the root pushed, so objects inside attach to this viewer's tree.
    CGUI3DObjectViewer* viewer = handler.AdoptNativeWidget(held.release());
    handler.Push3DParent(static_cast<I3DObject*>(root));
    // A view the layout sizes bounds its objects as the largest window would.
    viewPixels = pixels > 0 ? pixels : double(kMaxSkinWindowArea);
    // The ratios default to 1. Translation z defaults to -2, and every other translation and
    // rotation defaults to 0. ResetViewpoint comes after all initial values are set.
    viewer->SetXRatio(CNamedAttributes::GetFloat(attributes, "x_ratio", 1.0f));
    viewer->SetYRatio(CNamedAttributes::GetFloat(attributes, "y_ratio", 1.0f));
    viewer->SetZRatio(CNamedAttributes::GetFloat(attributes, "z_ratio", 1.0f));
    viewer->SetInitialTranslationX(CNamedAttributes::GetFloat(attributes, "transform.tx", 0.0f));
    viewer->SetInitialTranslationY(CNamedAttributes::GetFloat(attributes, "transform.ty", 0.0f));
    viewer->SetInitialTranslationZ(CNamedAttributes::GetFloat(attributes, "transform.tz", -2.0f));
    viewer->SetInitialRotationX(CNamedAttributes::GetFloat(attributes, "transform.rx", 0.0f));
    viewer->SetInitialRotationY(CNamedAttributes::GetFloat(attributes, "transform.ry", 0.0f));
    viewer->SetInitialRotationZ(CNamedAttributes::GetFloat(attributes, "transform.rz", 0.0f));
    viewer->ResetViewpoint();
    // The viewer is sized before exposure and placement, and AddNativeWidget reads this size back.
    viewer->SetSize(size.size);
    const bool persistent = Handler::Is(attributes, "persistent_viewpoint", "true");
    bool exposed = true;
    // Exposure needs a non-empty id because every exposed name is built from it.
    if (!Handler::Text(attributes, "id").empty())
        exposed = ExposeViewer(handler, viewer, attributes, persistent);
    const bool applied = handler.ApplyNativeWidgetAttributes(viewer, attributes);
    const bool placed =
        handler.AddNativeWidget(viewer, attributes, viewer->GetSize(), size.autoWidth, size.autoHeight, true);
    return exposed && applied && placed;
}

}  // namespace

// Registers the viewer and the three object builders under their element names.
void RegisterView3DElementBuilders()
{
    Handler::RegisterElementBuilder("VIEW_3D", &BuildView3D);
    Handler::RegisterElementBuilder("XY_CURVES_3D", &BuildXYCurves3D);
    Handler::RegisterElementBuilder("COLOR_SURFACE_3D", &BuildColorSurface3D);
    Handler::RegisterElementBuilder("GRID_3D", &BuildGrid3D);
}

}  // namespace SkinEngine
}  // namespace Quarn
