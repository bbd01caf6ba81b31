#pragma once

#include <vector>

#include "Quarn/Containers/Count.h"
#include "Quarn/Core/DynamicVector.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/FunctionMember.h"
#include "Quarn/Serialization/SerializationUtils.h"
#include "Quarn/Serialization/TypeSerializer.h"

namespace Quarn {
namespace Math {

// A counted list of curves that a concrete curve folds or chains. Entries may be null (they
// are skipped). One owned flag covers every entry; only the value 1 means that the aggregate
// deletes them.
//
// Stored as the object "functions": the count under "itemCount", then one run-time typed member
// per entry under "item0", "item1", ... (a null entry as "isNull" true).
template <class I>
class TNFunctionsAggregate : public virtual I, public virtual Containers::ICount {
public:
  typedef Core::TDynamicVector<const I*, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> FunctionsVector;

  ~TNFunctionsAggregate() override { DeleteEntries(0); }

  TNFunctionsAggregate(const TNFunctionsAggregate&) = delete;
  TNFunctionsAggregate& operator=(const TNFunctionsAggregate&) = delete;

  int GetCount() const override { return functions.GetSize(); }

  // Changes the number of entries: entries from count on are released (deleted when owned),
  // entries added are null.
  void SetCount(int count) override {
    if (count < 0)
      count = 0;
    const int oldCount = functions.GetSize();
    if (count == oldCount)
      return;
    DeleteEntries(count);
    functions.SetSize(count, true);
    for (int i = oldCount; i < count; ++i)
      functions[i] = nullptr;
  }

  // Releases the entry at index and stores function there (owned when the aggregate owns its
  // entries). An index outside the list stores nothing; the function then stays the caller's.
  void SetFunction(int index, const I* function) {
    if (index < 0 || index >= functions.GetSize())
      return;
    if (functions[index] == function)
      return;
    if (owned == 1)
      delete functions[index];
    functions[index] = function;
  }

  // The entry at index (may be null), or null outside the list.
  const I* GetFunction(int index) const {
    if (index < 0 || index >= functions.GetSize())
      return nullptr;
    return functions[index];
  }

  int GetOwned() const { return owned; }

  bool Serialize(Serialization::IWriteDataStream& stream) const override {
    const CListWriter writer(functions);
    return stream.WriteObject(kFunctionsKey, writer);
  }

  // Replaces the entries by the stored list, owned. When the list cannot be read completely,
  // nothing read is kept and the aggregate is left empty.
  bool DeSerialize(const Serialization::IReadDataStream& stream) override {
    DeleteEntries(0);
    functions.SetSize(0, true);
    owned = 1;
    CListReader reader;
    if (!stream.ReadObject(kFunctionsKey, reader) || !reader.IsComplete()) {
      reader.DeleteRead();
      return false;
    }
    const std::vector<I*>& read = reader.GetRead();
    functions.SetSize(int(read.size()), true);
    for (int i = 0; i < int(read.size()); ++i)
      functions[i] = read[i];
    return true;
  }

protected:
  TNFunctionsAggregate(int count, int owned) : functions(count > 0 ? count : 0), owned(owned) {
    for (int i = 0; i < functions.GetSize(); ++i)
      functions[i] = nullptr;
  }

  // Fills copy with clones of the entries (null stays null); the copy owns them.
  void CloneEntriesInto(TNFunctionsAggregate& copy) const {
    copy.DeleteEntries(0);
    copy.functions.SetSize(functions.GetSize(), true);
    copy.owned = 1;
    for (int i = 0; i < functions.GetSize(); ++i)
      copy.functions[i] = functions[i] != nullptr ? functions[i]->Clone() : nullptr;
  }

  FunctionsVector functions;
  int owned;

private:
  static constexpr const char* kFunctionsKey = "functions";
  static constexpr const char* kItemPrefix = "item";

  // Deletes (when owned) and clears every entry from index first on.
  void DeleteEntries(int first) {
    for (int i = first; i < functions.GetSize(); ++i) {
      if (owned == 1)
        delete functions[i];
      functions[i] = nullptr;
    }
  }

  class CListWriter : public virtual Serialization::ISerialize {
  public:
    explicit CListWriter(const FunctionsVector& functions) : functions(functions) {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override {
      const int count = functions.GetSize();
      bool result = stream.WriteInt(Serialization::MakeCountKey(kItemPrefix).c_str(), count);
      for (int i = 0; i < count; ++i) {
        if (!WriteFunctionMember(stream, Serialization::MakeItemKey(kItemPrefix, i).c_str(), functions[i]))
          result = false;
      }
      return result;
    }

  private:
    const FunctionsVector& functions;
  };

  // Collects the stored entries; the caller takes them over (or deletes them).
  class CListReader : public virtual Serialization::IDeSerialize {
  public:
    CListReader() : complete(false) {}

    bool DeSerialize(const Serialization::IReadDataStream& stream) override {
      DeleteRead();
      int count = 0;
      if (!stream.ReadInt(Serialization::MakeCountKey(kItemPrefix).c_str(), count))
        return false;
      if (!Serialization::IsValidCount(count))
        return false;
      for (int i = 0; i < count; ++i) {
        Serialization::TRuntimeDeSerializer<I> item;
        const bool ok = stream.ReadObject(Serialization::MakeItemKey(kItemPrefix, i).c_str(), item);
        I* object = item.Detach();
        if (!ok) {
          delete object;
          return false;
        }
        read.push_back(object);
      }
      complete = true;
      return true;
    }

    bool IsComplete() const { return complete; }
    const std::vector<I*>& GetRead() const { return read; }

    void DeleteRead() {
      for (I* object : read)
        delete object;
      read.clear();
      complete = false;
    }

  private:
    std::vector<I*> read;
    bool complete;
  };
};

} // namespace Math
} // namespace Quarn
