/*
 * Builds and copies the channel descriptions of a filter. CInputInfo and COutputInfo only add
 * copying to CObjectInfo. CProcessInfo owns one collection of each kind, sizes it at construction
 * and fills each element with CopyFrom from a given array or from another description. The free
 * functions read the counts through a pointer that may be null.
 */
#include "Quarn/Audio/DSP/ProcessInfo.h"

namespace Quarn {
namespace Audio {
namespace DSP {

CInputInfo::CInputInfo(const char* name, const char* comment) : DataModel::CObjectInfo(name, comment) {}

CInputInfo::CInputInfo(const CInputInfo& source) : DataModel::CObjectInfo(source) {}

CInputInfo& CInputInfo::operator=(const CInputInfo& source)
{
    // Self-assignment skips copying the name and comment.
    if (this != &source)
        CopyFrom(source);
    return *this;
}

CInputInfo::~CInputInfo() {}

COutputInfo::COutputInfo(const char* name, const char* comment) : DataModel::CObjectInfo(name, comment) {}

COutputInfo::COutputInfo(const COutputInfo& source) : DataModel::CObjectInfo(source) {}

COutputInfo& COutputInfo::operator=(const COutputInfo& source)
{
    if (this != &source)
        CopyFrom(source);
    return *this;
}

COutputInfo::~COutputInfo() {}

CProcessInfo::CProcessInfo(int inputCount, int outputCount, const CInputInfo* inputDescriptions,
                           const COutputInfo* outputDescriptions)
    : inputInfos(inputCount > 0 ? inputCount : 0), outputInfos(outputCount > 0 ? outputCount : 0)
{
    if (inputDescriptions != nullptr)
    {
        // Reads one array element per channel, so the array must hold at least as many
        // descriptions as there are inputs; a null array leaves each default "In".
        for (int i = 0; i < inputInfos.GetCount(); ++i)
            inputInfos.GetElement(i).CopyFrom(inputDescriptions[i]);
    }
    if (outputDescriptions != nullptr)
    {
        for (int i = 0; i < outputInfos.GetCount(); ++i)
            outputInfos.GetElement(i).CopyFrom(outputDescriptions[i]);
    }
}

CProcessInfo::CProcessInfo(const CProcessInfo& source)
    : IProcessInfo(), inputInfos(source.inputInfos), outputInfos(source.outputInfos)
{}

// Sizes both collections from the source's counts before copying, so the copy has exactly the
// source's numbers of channels.
CProcessInfo::CProcessInfo(const IProcessInfo& source)
    : inputInfos(source.GetInputInfos().GetCount()), outputInfos(source.GetOutputInfos().GetCount())
{
    for (int i = 0; i < inputInfos.GetCount(); ++i)
        inputInfos.GetElement(i).CopyFrom(source.GetInputInfos().Get(i));
    for (int i = 0; i < outputInfos.GetCount(); ++i)
        outputInfos.GetElement(i).CopyFrom(source.GetOutputInfos().Get(i));
}

CProcessInfo& CProcessInfo::operator=(const CProcessInfo& source)
{
    if (this != &source)
    {
        inputInfos = source.inputInfos;
        outputInfos = source.outputInfos;
    }
    return *this;
}

CProcessInfo::~CProcessInfo() {}

const Containers::IVector<IInputInfo>& CProcessInfo::GetInputInfos() const
{
    return inputInfos;
}

const Containers::IVector<IOutputInfo>& CProcessInfo::GetOutputInfos() const
{
    return outputInfos;
}

CProcessInfo::CInputInfos& CProcessInfo::EditInputInfos()
{
    return inputInfos;
}

CProcessInfo::COutputInfos& CProcessInfo::EditOutputInfos()
{
    return outputInfos;
}

int GetInputChannelCount(const IProcessInfo* processInfo)
{
    // A null description counts as no channel.
    return processInfo != nullptr ? processInfo->GetInputInfos().GetCount() : 0;
}

int GetOutputChannelCount(const IProcessInfo* processInfo)
{
    return processInfo != nullptr ? processInfo->GetOutputInfos().GetCount() : 0;
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
