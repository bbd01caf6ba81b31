#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Host/HostABI.h"

// One entry of an effect process's stem-information list: a stem record and how many
// consecutive numbers, from the record's a, it covers.
class CStemInfoItem
{
public:
    CStemInfoItem(SFicPlugInStemInfo* record, int32_t count) : record(record), count(count) {}
    virtual ~CStemInfoItem() {}

    SFicPlugInStemInfo* record;  // not owned
    int32_t count;
};

typedef std::vector<CStemInfoItem*> CStemInfoList;  // owns its items

// Throws CDAEError -7103 when the 0-based index is negative or not below the count.
void CheckStemInfoIndex(const CStemInfoList& list, int32_t index);
int32_t GetNumStemInfos(const CStemInfoList& list);
// For an index below the count: present is 1 for any value other than 0 and 1; when it is
// non-zero, a, b and the name (at most 255 characters) are copied. Other indexes leave out as it
// is.
void GetStemInfo(const CStemInfoList& list, int32_t index, SFicPlugInStemInfo& out);
bool StemInfoCovers(const CStemInfoList& list, int32_t number);
void DeleteStemInfos(CStemInfoList& list);
// Clears the first 16 bytes of a stem record.
void ClearStemInfo(SFicPlugInStemInfo& out);
