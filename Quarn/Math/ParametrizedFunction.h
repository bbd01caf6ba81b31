#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "Quarn/Containers/StdConstValueIterator.h"
#include "Quarn/Containers/ValueIterator.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/Math/BinaryFunctionProxy.h"
#include "Quarn/Math/Constant.h"
#include "Quarn/Math/ConstantBinaryFunction.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/FunctionProxy.h"

namespace Quarn {
namespace Math {

// A compiled formula whose free names are bound later: a name used as a value, a name called
// with one argument (a curve) and a name called with two (a surface). Its holder binds each name
// to a model value, curve or surface and evaluates the tree; rebinding changes the next
// evaluation without compiling again. I is IConstant, IFunction or IBinaryFunction.
//
// It is not itself a function object: it is neither cloned nor stored. Binding and evaluation
// belong to the holder's thread and never overlap.
template <class I>
class TIParametrizedFunction
{
public:
    // The compiled tree; it stays owned by this object.
    virtual I* GetFunction() = 0;
    // Each returns true when at least one node of the name was set; a null or unknown name
    // changes nothing and returns false.
    virtual bool SetParam(const char* name, float value) = 0;
    virtual bool SetCurve(const char* name, const IFunction& curve) = 0;
    virtual bool SetSurface(const char* name, const IBinaryFunction& surface) = 0;
    // New iterators over the names of each kind, each name once, in no particular order. The
    // caller deletes them; they must not outlive this object.
    virtual Containers::IConstValueIterator<const char*>* NewParamsIterator() = 0;
    virtual Containers::IConstValueIterator<const char*>* NewCurvesIterator() = 0;
    virtual Containers::IConstValueIterator<const char*>* NewSurfacesIterator() = 0;
    // The length of the text the tree was compiled from: what one evaluation costs grows with
    // it, and drawers weigh their samples by it.
    virtual size_t GetSourceLength() const = 0;
    virtual ~TIParametrizedFunction() {}
};

// The node that stands for a named value in a tree of each kind.
template <class I>
struct TParametrizedValueNode;
template <>
struct TParametrizedValueNode<IConstant>
{
    using Type = CConstant;
};
template <>
struct TParametrizedValueNode<IFunction>
{
    using Type = CConstantFunction;
};
template <>
struct TParametrizedValueNode<IBinaryFunction>
{
    using Type = CConstantBinaryFunction;
};

template <class I>
class TParametrizedFunction : public virtual TIParametrizedFunction<I>
{
public:
    using ValueNode = typename TParametrizedValueNode<I>::Type;

    // Each name leads to the tree nodes that stand for it, in the order the compiler made them.
    // The tree owns the nodes; the maps only point at them.
    template <class Node>
    using TNameMap =
        std::unordered_map<Core::CCharString, std::vector<Node*>, Core::CCharStringHash, Core::CCharStringEquals>;

    TParametrizedFunction() {}
    TParametrizedFunction(const TParametrizedFunction&) = delete;
    TParametrizedFunction& operator=(const TParametrizedFunction&) = delete;

    ~TParametrizedFunction() override { delete function; }

    I* GetFunction() override { return function; }

    bool SetParam(const char* name, float value) override
    {
        std::vector<ValueNode*>* nodes = Find(params, name);
        if (nodes == nullptr)
            return false;
        bool set = false;
        for (ValueNode* node : *nodes)
        {
            if (node == nullptr)
                continue;
            node->SetConstant(value);
            set = true;
        }
        return set;
    }

    bool SetCurve(const char* name, const IFunction& curve) override { return Bind(curves, name, curve); }

    bool SetSurface(const char* name, const IBinaryFunction& surface) override { return Bind(surfaces, name, surface); }

    Containers::IConstValueIterator<const char*>* NewParamsIterator() override { return NewIterator(params); }
    Containers::IConstValueIterator<const char*>* NewCurvesIterator() override { return NewIterator(curves); }
    Containers::IConstValueIterator<const char*>* NewSurfacesIterator() override { return NewIterator(surfaces); }
    size_t GetSourceLength() const override { return sourceLength; }
    void SetSourceLength(size_t length) { sourceLength = length; }

    // Holds the compiled tree that the maps describe, deleting the one held before.
    void SetFunction(I* tree)
    {
        if (tree == function)
            return;
        delete function;
        function = tree;
    }

    // Used by the compiler while it builds the tree: each use of a name adds its own node.
    void RegisterParam(const char* name, ValueNode* node) { Register(params, name, node); }
    void RegisterCurve(const char* name, CFunctionProxy* proxy) { Register(curves, name, proxy); }
    void RegisterSurface(const char* name, CBinaryFunctionProxy* proxy) { Register(surfaces, name, proxy); }

    const TNameMap<ValueNode>& GetParams() const { return params; }
    const TNameMap<CFunctionProxy>& GetCurves() const { return curves; }
    const TNameMap<CBinaryFunctionProxy>& GetSurfaces() const { return surfaces; }

private:
    template <class Node>
    static std::vector<Node*>* Find(TNameMap<Node>& map, const char* name)
    {
        if (name == nullptr)
            return nullptr;
        auto found = map.find(Core::CCharString(name));
        if (found == map.end() || found->second.empty())
            return nullptr;
        return &found->second;
    }

    template <class Node>
    static void Register(TNameMap<Node>& map, const char* name, Node* node)
    {
        Core::CCharString key(name);
        auto found = map.find(key);
        if (found == map.end())
            found = map.emplace(key, std::vector<Node*>()).first;
        found->second.push_back(node);
    }

    // One copy of the bound function serves every proxy of the name: the first proxy owns it,
    // the others borrow it. Rebinding deletes the previous copy through the first proxy.
    template <class Proxy, class F>
    static bool Bind(TNameMap<Proxy>& map, const char* name, const F& bound)
    {
        std::vector<Proxy*>* proxies = Find(map, name);
        if (proxies == nullptr)
            return false;
        F* copy = nullptr;
        for (Proxy* proxy : *proxies)
        {
            if (proxy == nullptr)
                continue;
            if (copy == nullptr)
            {
                copy = bound.Clone();
                // A function that cannot copy itself leaves the bindings as they were.
                if (copy == nullptr)
                    return false;
                proxy->SetFunction(copy, 1);
            }
            else
            {
                proxy->SetFunction(copy, 0);
            }
        }
        return copy != nullptr;
    }

    template <class Node>
    static Containers::IConstValueIterator<const char*>* NewIterator(const TNameMap<Node>& map)
    {
        return new Containers::TStdConstValueIterator<const char*, TNameMap<Node>,
                                                      Containers::TStdPairFirstValueAccess<const char*>>(map);
    }

    TNameMap<ValueNode> params;
    TNameMap<CFunctionProxy> curves;
    TNameMap<CBinaryFunctionProxy> surfaces;
    I* function = nullptr;
    size_t sourceLength = 0;
};

}  // namespace Math
}  // namespace Quarn
