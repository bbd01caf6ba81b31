#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/Core/MessageLog.h"
#include "Quarn/Core/Budget.h"
#include "Quarn/CoreUtilities/CharEquals.h"
#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace SkinEngine {

// The receiver of elements: the skin parser, fed by the XML reader and by template replays.
// StartElement gets a fresh attribute set that it may change.
class IParserElementHandler
{
public:
    virtual bool StartElement(const char* name, Containers::INamedAttributes& attributes) = 0;
    virtual bool EndElement(const char* name) = 0;
    // What the text replays make for this handler is taken from; null: unbounded.
    virtual Core::CBudget* GetTextBudget() { return nullptr; }
    virtual ~IParserElementHandler() {}
};

// An instantiation paused at its inner-content placeholder.
class IParsedTemplateInstance
{
public:
    // Sends the rest of the template; true when the replay is complete. Deleting an instance
    // sends no end elements.
    virtual bool Resume() = 0;
    virtual ~IParsedTemplateInstance() {}
};

// A recorded element tree.
class IParsedTemplate
{
public:
    // Replays the tree into handler with $name$ references replaced from the template's defaults
    // overwritten by values. Null when the replay completed; otherwise the paused instance, which
    // the caller owns and resumes.
    virtual IParsedTemplateInstance* Instantiate(const Containers::IConstNamedAttributes& values,
                                                 IParserElementHandler* handler) = 0;
    // Instantiations of this template that have not returned yet (nested ones).
    virtual int GetInstancesCount() const = 0;
    virtual ~IParsedTemplate() {}
};

class IParsedTemplatesMap : public virtual Serialization::ISerializable
{
public:
    ~IParsedTemplatesMap() override {}
    virtual IParsedTemplate* Find(const char* id) = 0;
    // Removes the entry and hands its template to the caller; null when absent.
    virtual IParsedTemplate* Extract(const char* id) = 0;
};

class CParsedTemplateNodeInstance;

// One recorded element: name, attributes as read (never substituted while recording), children.
class CTemplateNode : public virtual Serialization::ISerializable
{
public:
    explicit CTemplateNode(const char* name = nullptr);
    CTemplateNode(const char* name, const Containers::IConstNamedAttributes& attributes);
    ~CTemplateNode() override;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // The replay of this node, started at once: null when it completed, the paused replay
    // otherwise (owned by the caller).
    virtual CParsedTemplateNodeInstance* CreateInstance(const Containers::IConstNamedAttributes& values,
                                                        IParserElementHandler* handler);

    const char* GetName() const { return name.GetCString(); }
    const Containers::CNamedAttributes& GetAttributes() const { return attributes; }
    Containers::CNamedAttributes& GetAttributes() { return attributes; }
    int GetChildrenCount() const { return int(children.size()); }
    CTemplateNode* GetChild(int index) const { return children[size_t(index)].get(); }
    // Owned from the call, also when the list cannot grow for want of memory.
    void AddChild(CTemplateNode* child)
    {
        std::unique_ptr<CTemplateNode> owned(child);
        children.push_back(std::move(owned));
    }

private:
    Core::CCharString name;
    Containers::CNamedAttributes attributes;
    std::vector<std::unique_ptr<CTemplateNode>> children;
};

// The root of a template: its name is the template id, its attributes the defaults.
class CTemplateRootNode : public CTemplateNode, public virtual IParsedTemplate
{
public:
    CTemplateRootNode() = default;
    CTemplateRootNode(const char* id, const Containers::IConstNamedAttributes& defaults);

    IParsedTemplateInstance* Instantiate(const Containers::IConstNamedAttributes& values,
                                         IParserElementHandler* handler) override;
    int GetInstancesCount() const override { return instancesCount; }

private:
    int instancesCount = 0;
};

// The TEMPLATE_INNER_CONTENT placeholder: its replay pauses.
class CTemplateContentNode : public CTemplateNode
{
public:
    CTemplateContentNode(const char* name, const Containers::IConstNamedAttributes& attributes)
        : CTemplateNode(name, attributes)
    {}
    CParsedTemplateNodeInstance* CreateInstance(const Containers::IConstNamedAttributes& values,
                                                IParserElementHandler* handler) override;
};

// The replay of one node in progress.
class CParsedTemplateNodeInstance
{
public:
    CParsedTemplateNodeInstance(IParserElementHandler* handler, CTemplateNode* node) : handler(handler), node(node) {}
    virtual ~CParsedTemplateNodeInstance();
    // True when the node's replay is complete.
    virtual bool Run(const Containers::IConstNamedAttributes& values);

protected:
    // Steps through the children until one pauses; true when none is left.
    bool RunChildren(const Containers::IConstNamedAttributes& values);

    IParserElementHandler* handler;
    CTemplateNode* node;
    bool started = false;
    int nextChild = 0;
    std::unique_ptr<CParsedTemplateNodeInstance> currentChild;
};

class CParsedTemplateContentNodeInstance : public CParsedTemplateNodeInstance
{
public:
    CParsedTemplateContentNodeInstance() : CParsedTemplateNodeInstance(nullptr, nullptr) {}
    // Resuming past a placeholder continues with its following siblings.
    bool Run(const Containers::IConstNamedAttributes&) override { return true; }
};

class CParsedTemplateRootNodeInstance : public CParsedTemplateNodeInstance, public virtual IParsedTemplateInstance
{
public:
    CParsedTemplateRootNodeInstance(IParserElementHandler* handler, CTemplateRootNode* root,
                                    const Containers::IConstNamedAttributes& values);
    bool Resume() override;

private:
    Containers::CNamedAttributes values;
};

// Records element trees while the skin parser reads them, in a table of templates by id.
class CTemplateParser
{
public:
    // Recorded bodies deeper than this are cut: replaying one recurses once per level.
    static const int kMaxRecordedDepth = 256;

    class CTemplatesMap : public virtual IParsedTemplatesMap
    {
    public:
        CTemplatesMap() = default;
        ~CTemplatesMap() override;
        bool Serialize(Serialization::IWriteDataStream& stream) const override;
        bool DeSerialize(const Serialization::IReadDataStream& stream) override;
        IParsedTemplate* Find(const char* id) override;
        IParsedTemplate* Extract(const char* id) override;

        CTemplateRootNode* FindRoot(const char* id) const;
        bool Add(const char* id, CTemplateRootNode* root);
        void Clear();
        int GetCount() const { return int(templates.size()); }

    private:
        // Keys are new[] copies of the ids; the roots are owned.
        std::unordered_map<const char*, CTemplateRootNode*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
            templates;
    };

    CTemplateParser(const char* templateElementName, const char* placeholderElementName, Core::IMessageLog* log);
    virtual ~CTemplateParser();

    // Begins recording the template whose id is the attribute "id".
    virtual bool BeginTemplate(const Containers::IConstNamedAttributes& attributes);
    virtual bool EndTemplate();
    virtual void RecordElement(const char* name, const Containers::IConstNamedAttributes& attributes);
    // True when name is the template element name.
    virtual bool EndElement(const char* name);
    virtual void StartTemplate(const char* id, const Containers::IConstNamedAttributes& attributes);

    IParsedTemplatesMap& GetTemplatesMap() { return templates; }
    void Clear();

    // What the skin parser tests before giving an end element to the recorder.
    int GetOpenNodesCount() const { return int(openNodes.size()) + droppedDepth; }
    int GetNestingDepth() const { return nestingDepth; }

private:
    CTemplatesMap templates;
    Core::IMessageLog* log;
    std::vector<CTemplateNode*> openNodes;
    Core::CCharString templateElementName;
    Core::CCharString placeholderElementName;
    bool placeholderUsed = false;
    int nestingDepth = 0;
    // Elements open below the depth limit, not recorded.
    int droppedDepth = 0;
};

}  // namespace SkinEngine
}  // namespace Quarn
