/*
 * Implements a fixed product description that owns private copies of its five texts. Each
 * constructor runs every text through CopyText, so a null input stays null and each getter returns
 * a buffer owned by this object, valid while it lives. No member here changes the texts or
 * notifies the changed event.
 */
#include "Quarn/DataModel/ProductInfo.h"

#include "Quarn/DataModel/TextCopy.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CProductInfo::CProductInfo(const char* name, const char* version, const char* copyright, const char* comment,
                           const char* maker)
    : name(CopyText(name)), version(CopyText(version)), copyright(CopyText(copyright)), comment(CopyText(comment)),
      maker(CopyText(maker))
{}

CProductInfo::CProductInfo(const IConstProductInfo& other)
    : name(CopyText(other.GetName())), version(CopyText(other.GetVersion())), copyright(CopyText(other.GetCopyright())),
      comment(CopyText(other.GetComment())), maker(CopyText(other.GetMaker()))
{}

// The copy constructor copies the other's own buffers rather than going through its getters, and
// it names the virtual base explicitly.
CProductInfo::CProductInfo(const CProductInfo& other)
    : IConstObjectInfo(), name(CopyText(other.name.get())), version(CopyText(other.version.get())),
      copyright(CopyText(other.copyright.get())), comment(CopyText(other.comment.get())),
      maker(CopyText(other.maker.get()))
{}

CProductInfo::~CProductInfo() {}

const char* CProductInfo::GetName() const
{
    return name.get();
}

const char* CProductInfo::GetComment() const
{
    return comment.get();
}

Core::IEventProvider& CProductInfo::GetChangedEvent() const
{
    return changed;
}

const char* CProductInfo::GetVersion() const
{
    return version.get();
}

const char* CProductInfo::GetCopyright() const
{
    return copyright.get();
}

const char* CProductInfo::GetMaker() const
{
    return maker.get();
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
