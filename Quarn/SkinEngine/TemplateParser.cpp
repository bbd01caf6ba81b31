/*
 * Records skin element trees as templates keyed by id, and replays them into a parser element
 * handler with $name$ references substituted. CTemplateParser is driven while the skin is read:
 * BeginTemplate or StartTemplate puts a root in the map and on a stack of open nodes,
 * RecordElement adds a child under the stack's top and pushes it, and EndElement pops it again.
 * Instantiating a root merges its defaults with the caller's values and replays through a chain of
 * node instances; only the instances on the path to the current element exist. The chain pauses
 * where an inner-content placeholder is met, and the caller's Resume continues it from that child.
 */
#include "Quarn/SkinEngine/TemplateParser.h"

#include <cstring>

#include "Quarn/CoreUtilities/StringUtilities.h"
#include "Quarn/Serialization/DataStream.h"
#include "Quarn/Serialization/NamedAttributesSerializer.h"
#include "Quarn/Serialization/SerializableNamedPointer.h"

namespace Quarn {
namespace SkinEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;

namespace {


// Builds a serialisation key from a prefix and an index, for example "child" and 3 give "child3";
// Serialize and DeSerialize must build their keys alike.
Core::CCharString IndexedKey(const char* prefix, int index)
{
    Core::CCharString key(prefix);
    Core::CCharString number;
    Core::ValueToString(index, number);
    key.Append(number);
    return key;
}

// Serialisable view of a node that a stream reads into a new ordinary node.
class CNodeObject : public virtual Serialization::ISerializable
{
public:
    // Holds the node without owning it; the node must outlive this view.
    explicit CNodeObject(CTemplateNode* node) : node(node) {}
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return node->Serialize(stream); }
    bool DeSerialize(const Serialization::IReadDataStream& stream) override { return node->DeSerialize(stream); }

private:
    CTemplateNode* node;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Nodes

CTemplateNode::CTemplateNode(const char* name) : name(name) {}

CTemplateNode::CTemplateNode(const char* name, const IConstNamedAttributes& attributes)
    : name(name), attributes(attributes)
{}

CTemplateNode::~CTemplateNode() {}

bool CTemplateNode::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The three results are kept apart so that every part is still written after an earlier one
    // fails; a child that fails to write does not change the result.
    const bool nameOk = stream.WriteString("name", name.GetCString());
    const bool attributesOk = stream.WriteObject("attributes", Serialization::CNamedAttributesSerializer(&attributes));
    const bool countOk = stream.WriteInt("childrenCount", int(children.size()));
    for (size_t i = 0; i < children.size(); ++i)
        stream.WriteObject(IndexedKey("child", int(i)).GetCString(), CNodeObject(children[i].get()));
    return nameOk && attributesOk && countOk;
}

bool CTemplateNode::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // On success the read buffer is attached to name, which takes it over.
    char* readName = nullptr;
    const bool nameOk = stream.ReadString("name", readName);
    if (nameOk)
        name.Attach(readName);
    Serialization::CNamedAttributesDeSerializer attributesReader(&attributes);
    // The attributes are read only when the name was read.
    const bool attributesOk = nameOk && stream.ReadObject("attributes", attributesReader);
    int count = 0;
    if (!attributesOk || !stream.ReadInt("childrenCount", count))
        return false;
    bool ok = true;
    // A child that fails to read is dropped and the result becomes false, but the remaining
    // children are still read.
    for (int i = 0; i < count; ++i)
    {
        std::unique_ptr<CTemplateNode> child(new CTemplateNode());
        CNodeObject object(child.get());
        if (stream.ReadObject(IndexedKey("child", i).GetCString(), object))
            children.push_back(std::move(child));
        else
            ok = false;
    }
    return ok;
}

CParsedTemplateNodeInstance* CTemplateNode::CreateInstance(const IConstNamedAttributes& values,
                                                           IParserElementHandler* handler)
{
    // The element's start is sent at once; Run returns true when the whole node completed, and the
    // instance is then deleted here.
    std::unique_ptr<CParsedTemplateNodeInstance> instance(new CParsedTemplateNodeInstance(handler, this));
    if (instance->Run(values))
        return nullptr;
    return instance.release();
}

// The placeholder sends no element of its own; the instance returned here is never null, so the
// parent's RunChildren stops at it, and that is the pause.
CParsedTemplateNodeInstance* CTemplateContentNode::CreateInstance(const IConstNamedAttributes&, IParserElementHandler*)
{
    return new CParsedTemplateContentNodeInstance();
}

CTemplateRootNode::CTemplateRootNode(const char* id, const IConstNamedAttributes& defaults) : CTemplateNode(id, defaults)
{
    // Without this the template's own id would be a default, and $id$ in a body would resolve to
    // it when the caller gives no id.
    GetAttributes().Remove("id");
}

IParsedTemplateInstance* CTemplateRootNode::Instantiate(const IConstNamedAttributes& values,
                                                        IParserElementHandler* handler)
{
    // Defaults first, then the caller's values overwrite them: defaults {w=10} and values {w=20,
    // h=5} give {w=20, h=5}.
    CNamedAttributes merged(GetAttributes());
    merged.CopyFrom(values);
    // The values live as long as the instance, a paused one too: each instantiation's copy counts.
    if (Core::CBudget* budget = handler->GetTextBudget())
    {
        std::unique_ptr<Containers::IConstValueIterator<const char*>> texts(merged.NewValueIterator());
        for (texts->First(); !texts->IsEnd(); texts->Next())
            budget->Take(std::strlen(texts->GetValue()));
    }
    std::unique_ptr<CParsedTemplateRootNodeInstance> instance(
        new CParsedTemplateRootNodeInstance(handler, this, merged));
    // Counted only while this call runs, so a replay that instantiates the same template again
    // sees a count above zero.
    ++instancesCount;
    const bool complete = instance->Resume();
    --instancesCount;
    if (complete)
        return nullptr;
    return instance.release();
}

// ---------------------------------------------------------------------------------------------
// Replays

CParsedTemplateNodeInstance::~CParsedTemplateNodeInstance() {}

bool CParsedTemplateNodeInstance::RunChildren(const IConstNamedAttributes& values)
{
    // A paused child is resumed first; once it completes, the loop below moves on to the following
    // siblings.
    if (currentChild != nullptr && currentChild->Run(values))
        currentChild.reset();
    while (currentChild == nullptr && nextChild < node->GetChildrenCount())
        currentChild.reset(node->GetChild(nextChild++)->CreateInstance(values, handler));
    return currentChild == nullptr;
}

bool CParsedTemplateNodeInstance::Run(const IConstNamedAttributes& values)
{
    if (!started)
    {
        started = true;
        // First call: the element itself, its attribute values substituted; never its name. Every
        // replay makes the element anew, its name and values (substituted or copied) included.
        Core::CBudget* budget = handler->GetTextBudget();
        if (budget != nullptr)
            budget->Take(std::strlen(node->GetName()));
        CNamedAttributes substituted;
        std::unique_ptr<Containers::IConstValueIterator<const char*>> names(node->GetAttributes().NewNameIterator());
        std::unique_ptr<Containers::IConstValueIterator<const char*>> texts(node->GetAttributes().NewValueIterator());
        // Names and values are walked in step and the walk stops at the end of either.
        for (names->First(), texts->First(); !names->IsEnd() && !texts->IsEnd(); names->Next(), texts->Next())
        {
            Core::CCharString value(texts->GetValue());
            // When SubstituteVariables returns false, the value's length is taken from the budget
            // here instead.
            if (!CNamedAttributes::SubstituteVariables(values, value, '$', budget) && budget != nullptr)
                budget->Take(size_t(value.GetLength()));
            substituted.SetValue(names->GetValue(), value.GetCString());
        }
        handler->StartElement(node->GetName(), substituted);
    }
    // A paused child leaves this element open; its end element goes out only on the call that
    // completes the last child.
    if (!RunChildren(values))
        return false;
    handler->EndElement(node->GetName());
    return true;
}

CParsedTemplateRootNodeInstance::CParsedTemplateRootNodeInstance(IParserElementHandler* handler,
                                                                 CTemplateRootNode* root,
                                                                 const IConstNamedAttributes& values)
    : CParsedTemplateNodeInstance(handler, root), values(values)
{}

bool CParsedTemplateRootNodeInstance::Resume()
{
    // Only the children are replayed: the root itself, the template element, is never sent to the
    // handler.
    return RunChildren(values);
}

// ---------------------------------------------------------------------------------------------
// The table

CTemplateParser::CTemplatesMap::~CTemplatesMap()
{
    Clear();
}

void CTemplateParser::CTemplatesMap::Clear()
{
    for (auto& entry : templates)
    {
        delete entry.second;
        // Keys are new[] copies made by Add, so they are released with delete[].
        delete[] entry.first;
    }
    templates.clear();
}

CTemplateRootNode* CTemplateParser::CTemplatesMap::FindRoot(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    const auto found = templates.find(id);
    return found != templates.end() ? found->second : nullptr;
}

IParsedTemplate* CTemplateParser::CTemplatesMap::Find(const char* id)
{
    return FindRoot(id);
}

IParsedTemplate* CTemplateParser::CTemplatesMap::Extract(const char* id)
{
    if (id == nullptr)
        return nullptr;
    const auto found = templates.find(id);
    if (found == templates.end())
        return nullptr;
    CTemplateRootNode* root = found->second;
    const char* key = found->first;
    // The entry is erased before its key is freed, so the map never holds a key that has been
    // freed.
    templates.erase(found);
    delete[] key;
    return root;
}

bool CTemplateParser::CTemplatesMap::Add(const char* id, CTemplateRootNode* root)
{
    if (id == nullptr || FindRoot(id) != nullptr)
        return false;
    // The key is ours until the map holds it; the root stays the caller's when it cannot.
    std::unique_ptr<char[]> key(CoreUtilities::CopyText(id));
    // If emplace throws, the unique_ptr frees the key and the root is not taken over.
    templates.emplace(key.get(), root);
    key.release();
    return true;
}

bool CTemplateParser::CTemplatesMap::Serialize(Serialization::IWriteDataStream& stream) const
{
    const bool countOk = stream.WriteInt("itemsCount", int(templates.size()));
    int index = 0;
    for (const auto& entry : templates)
    {
        const Serialization::TSerializableNamedPointer<CTemplateRootNode> item(entry.first, entry.second);
        // Writing stops at the first item that fails, and false is returned.
        if (!stream.WriteObject(IndexedKey("item", index++).GetCString(), item))
            return false;
    }
    return countOk;
}

bool CTemplateParser::CTemplatesMap::DeSerialize(const Serialization::IReadDataStream& stream)
{
    int count = 0;
    if (!stream.ReadInt("itemsCount", count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        // An item that fails to read ends the load with false; the items added before it stay in
        // the map.
        std::unique_ptr<CTemplateRootNode> root(new CTemplateRootNode());
        Serialization::TSerializableNamedPointer<CTemplateRootNode> item(nullptr, root.get());
        if (!stream.ReadObject(IndexedKey("item", i).GetCString(), item))
            return false;
        // A repeated id keeps the first template.
        if (Add(item.GetName(), root.get()))
            root.release();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The recorder

CTemplateParser::CTemplateParser(const char* templateElementName, const char* placeholderElementName,
                                 Core::IMessageLog* log)
    : log(log), templateElementName(templateElementName), placeholderElementName(placeholderElementName)
{}

CTemplateParser::~CTemplateParser()
{
    Clear();
}

void CTemplateParser::Clear()
{
    // Deletes every template and resets the recording state, so recording can only start again
    // with a new template.
    templates.Clear();
    openNodes.clear();
    nestingDepth = 0;
    droppedDepth = 0;
    placeholderUsed = false;
}

bool CTemplateParser::BeginTemplate(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr)
    {
        if (log == nullptr)
            return true;
        log->AddMessage(Core::IMessageLog::eError, "id attribute missing in template definition.", 0);
        return false;
    }
    // A second definition of an id is refused; the first one stays in the map.
    if (templates.FindRoot(id) != nullptr)
    {
        if (log == nullptr)
            return true;
        Core::CCharString message("'");
        message.Append(id);
        message.Append("': template already defined.");
        log->AddMessage(Core::IMessageLog::eError, message.GetCString(), 0);
        return false;
    }
    StartTemplate(id, attributes);
    return true;
}

void CTemplateParser::StartTemplate(const char* id, const IConstNamedAttributes& attributes)
{
    std::unique_ptr<CTemplateRootNode> root(new CTemplateRootNode(id, attributes));
    // A refused id leaves the stack as it was, so the elements that follow are not recorded.
    if (!templates.Add(id, root.get()))
        return;
    // The map has it from here.
    openNodes.push_back(root.release());
}

bool CTemplateParser::EndTemplate()
{
    // Pops the root; resetting the flag lets the next template have its own placeholder.
    if (!openNodes.empty())
        openNodes.pop_back();
    placeholderUsed = false;
    return true;
}

void CTemplateParser::RecordElement(const char* name, const IConstNamedAttributes& attributes)
{
    // Every element with the template name is counted, whether it is recorded or not; EndElement
    // counts it back down.
    if (templateElementName == name)
        ++nestingDepth;
    if (openNodes.empty())
        return;
    // The open-node stack holds the root, so recording stops after 256 levels below it; every
    // element inside a dropped one is dropped too.
    if (droppedDepth > 0 || int(openNodes.size()) > kMaxRecordedDepth)
    {
        // Only the first element of a dropped subtree is logged.
        if (droppedDepth == 0 && log != nullptr)
        {
            Core::CCharString message(name);
            message.Append(": elements nested more than 256 levels deep in a recorded body are dropped");
            log->AddMessage(Core::IMessageLog::eError, message.GetCString(), 0);
        }
        ++droppedDepth;
        return;
    }
    CTemplateNode* node = nullptr;
    // A placeholder is recognised only when no template-named element is open, so one inside a
    // nested template definition is recorded as an ordinary element.
    if (!placeholderElementName.IsEmpty() && placeholderElementName == name && nestingDepth == 0)
    {
        if (!placeholderUsed)
        {
            node = new CTemplateContentNode(name, attributes);
            placeholderUsed = true;
        }
        else if (log != nullptr)
        {
            Core::CCharString message(name);
            message.Append(": cannot be used multiple times within a TEMPLATE");
            log->AddMessage(Core::IMessageLog::eWarning, message.GetCString(), 0);
        }
    }
    if (node == nullptr)
        node = new CTemplateNode(name, attributes);
    openNodes.back()->AddChild(node);
    openNodes.push_back(node);
}

bool CTemplateParser::EndElement(const char* name)
{
    // Dropped levels are closed before any recorded node is popped, which pairs each end with its
    // start.
    if (droppedDepth > 0)
        --droppedDepth;
    else if (!openNodes.empty())
        openNodes.pop_back();
    const bool isTemplateElement = templateElementName == name;
    if (isTemplateElement)
        --nestingDepth;
    return isTemplateElement;
}

}  // namespace SkinEngine
}  // namespace Quarn
