#include <gtest/gtest.h>

#include <elf.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The defined global and weak symbols of a shared library's dynamic symbol table.
std::set<std::string> ExportedSymbols(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (bytes.size() < sizeof(Elf64_Ehdr))
        return names;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
    if (header->e_shoff == 0 || header->e_shoff + size_t(header->e_shnum) * sizeof(Elf64_Shdr) > bytes.size())
        return names;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i)
    {
        if (sections[i].sh_type != SHT_DYNSYM || sections[i].sh_link >= header->e_shnum)
            continue;
        const Elf64_Shdr& strings = sections[sections[i].sh_link];
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
        const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (size_t k = 0; k < count; ++k)
        {
            const int binding = ELF64_ST_BIND(symbols[k].st_info);
            if (symbols[k].st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            names.insert(bytes.data() + strings.sh_offset + symbols[k].st_name);
        }
    }
    return names;
}

}  // namespace

TEST(TriluneBundleExports, EachBundleExportsExactlyTheHostsEntries)
{
    const std::set<std::string> entries = {"NewMachOPlugIn",
                                           "CloseMachOPlugIn",
                                           "_PI_GetRoutineDescriptor",
                                           "CProcessGroupGetBundleRef",
                                           "CProcessGroupUseResourceFile",
                                           "CProcessGroupRestoreResourceFile",
                                           "Dispatcher",
                                           "CDSPDoHostCommand",
                                           "CDSPGetLoLong",
                                           "CDSPSendLoLong"};
    for (const char* bundle : {"TriluneStereo", "TriluneMono"})
        EXPECT_EQ(entries, ExportedSymbols(std::string(TRILUNE_BUNDLE_DIR) + "/" + bundle + ".so")) << bundle;
}
