/*
 * Helpers over an effect process's list of stem-information items: index checks, copying one
 * record out, testing whether a number falls in an item's range, and deleting the items.
 */
#include "HostPluginLibrary/Utilities/StemInfo.h"

#include <cstring>

#include "HostPluginLibrary/Utilities/DAEError.h"

void CheckStemInfoIndex(const CStemInfoList& list, int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(list.size()))
    {
        throw CDAEError(kHostIndexOutOfRange);
    }
}

int32_t GetNumStemInfos(const CStemInfoList& list)
{
    return static_cast<int32_t>(list.size());
}

void GetStemInfo(const CStemInfoList& list, int32_t index, SFicPlugInStemInfo& out)
{
    if (index < 0 || index >= static_cast<int32_t>(list.size()) || !list[index] || !list[index]->record)
    {
        return;
    }
    const SFicPlugInStemInfo& record = *list[index]->record;
    out.present = record.present <= 1 ? record.present : 1;
    if (out.present)
    {
        out.a = record.a;
        out.b = record.b;
        // strnlen stops at 255, so the copy plus its terminator writes at most 256 bytes of
        // out.name.
        size_t length = strnlen(record.name, 255);
        std::memcpy(out.name, record.name, length);
        out.name[length] = 0;
    }
}

bool StemInfoCovers(const CStemInfoList& list, int32_t number)
{
    for (const CStemInfoItem* item : list)
    {
        // The range end is computed in 64 bits so a + count - 1 cannot overflow; example: a 4 and
        // count 3 cover 4 to 6.
        if (item && item->record && item->count > 0 && number >= item->record->a &&
            static_cast<int64_t>(number) <= static_cast<int64_t>(item->record->a) + item->count - 1)
        {
            return true;
        }
    }
    return false;
}

void DeleteStemInfos(CStemInfoList& list)
{
    for (CStemInfoItem* item : list)
    {
        delete item;
    }
    // Swapping with an empty vector also frees the list's storage, which clear would keep.
    CStemInfoList().swap(list);
}

void ClearStemInfo(SFicPlugInStemInfo& out)
{
    std::memset(&out, 0, 16);
}
