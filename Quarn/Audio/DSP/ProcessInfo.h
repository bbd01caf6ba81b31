#pragma once

#include "Quarn/Containers/Vector.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/DataModel/ObjectInfo.h"

// The description of a filter's audio channels: how many input and output streams it reads and
// writes, and a name for each.

namespace Quarn {
namespace Audio {
namespace DSP {

// Marks a description as that of an input channel.
class IInputInfo : public virtual DataModel::IConstObjectInfo
{};

// Marks a description as that of an output channel.
class IOutputInfo : public virtual DataModel::IConstObjectInfo
{};

// An input channel description; named "In" by default, without a comment.
class CInputInfo : public DataModel::CObjectInfo, public virtual IInputInfo
{
public:
    CInputInfo(const char* name = "In", const char* comment = "");
    CInputInfo(const CInputInfo& source);
    CInputInfo& operator=(const CInputInfo& source);
    ~CInputInfo() override;
};

// An output channel description; named "Out" by default, without a comment.
class COutputInfo : public DataModel::CObjectInfo, public virtual IOutputInfo
{
public:
    COutputInfo(const char* name = "Out", const char* comment = "");
    COutputInfo(const COutputInfo& source);
    COutputInfo& operator=(const COutputInfo& source);
    ~COutputInfo() override;
};

class IProcessInfo
{
public:
    // The number of channels is the vector's count.
    virtual const Containers::IVector<IInputInfo>& GetInputInfos() const = 0;
    virtual const Containers::IVector<IOutputInfo>& GetOutputInfos() const = 0;
    virtual ~IProcessInfo() {}
};

class CProcessInfo : public virtual IProcessInfo
{
public:
    typedef CoreUtilities::TDynamicCollection<CInputInfo, IInputInfo> CInputInfos;
    typedef CoreUtilities::TDynamicCollection<COutputInfo, IOutputInfo> COutputInfos;

    // inputCount default inputs and outputCount default outputs; when an array is given,
    // description i takes the name and comment of its element i (the array holds at least as
    // many elements as the count). Negative counts give no channel.
    CProcessInfo(int inputCount, int outputCount, const CInputInfo* inputInfos = nullptr,
                 const COutputInfo* outputInfos = nullptr);
    CProcessInfo(const CProcessInfo& source);
    // The same counts as the source, each description taking the source's name and comment.
    explicit CProcessInfo(const IProcessInfo& source);
    CProcessInfo& operator=(const CProcessInfo& source);
    ~CProcessInfo() override;

    const Containers::IVector<IInputInfo>& GetInputInfos() const override;
    const Containers::IVector<IOutputInfo>& GetOutputInfos() const override;

    // Writable access for the owner that builds its own description (the stereo wrapper).
    CInputInfos& EditInputInfos();
    COutputInfos& EditOutputInfos();

private:
    CInputInfos inputInfos;
    COutputInfos outputInfos;
};

// The number of input and output channels of a process description; 0 for none.
int GetInputChannelCount(const IProcessInfo* processInfo);
int GetOutputChannelCount(const IProcessInfo* processInfo);

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
