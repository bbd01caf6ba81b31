#include <gtest/gtest.h>

#include <elf.h>

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::string BundlePath(const char* bundle)
{
    return std::string(TRILUNE_BUNDLE_DIR) + "/" + bundle + ".so";
}

// A shared library's file, and the defined symbols of one of its symbol tables: the dynamic one
// (what the library exports) or the full one (everything it holds, hidden or local too).
class CElfFile
{
public:
    // Mapped, not read: the Debug bundles are hundreds of megabytes.
    explicit CElfFile(const std::string& path)
    {
        const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status;
        if (descriptor >= 0 && fstat(descriptor, &status) == 0 && status.st_size > 0)
        {
            void* mapped = mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
            if (mapped != MAP_FAILED)
            {
                data = static_cast<const char*>(mapped);
                size = size_t(status.st_size);
            }
        }
        if (descriptor >= 0)
            close(descriptor);
    }
    ~CElfFile()
    {
        if (data != nullptr)
            munmap(const_cast<char*>(data), size);
    }
    CElfFile(const CElfFile&) = delete;
    CElfFile& operator=(const CElfFile&) = delete;

    // Symbols of the tables of the given type (SHT_DYNSYM or SHT_SYMTAB) that a section of the
    // file defines; with globalOnly, only the global and weak ones.
    std::set<std::string> DefinedSymbols(uint32_t tableType, bool globalOnly) const
    {
        std::set<std::string> names;
        const Elf64_Shdr* sections = Sections();
        for (int i = 0; sections != nullptr && i < Header()->e_shnum; ++i)
        {
            if (sections[i].sh_type != tableType || sections[i].sh_link >= Header()->e_shnum ||
                !Holds(sections[i]) || !Holds(sections[sections[i].sh_link]))
                continue;
            const Elf64_Shdr& strings = sections[sections[i].sh_link];
            const auto* symbols = reinterpret_cast<const Elf64_Sym*>(data + sections[i].sh_offset);
            const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
            for (size_t k = 0; k < count; ++k)
            {
                const int binding = ELF64_ST_BIND(symbols[k].st_info);
                if (symbols[k].st_shndx == SHN_UNDEF || symbols[k].st_name >= strings.sh_size ||
                    (globalOnly && binding != STB_GLOBAL && binding != STB_WEAK))
                    continue;
                const char* name = data + strings.sh_offset + symbols[k].st_name;
                names.insert(std::string(name, strnlen(name, strings.sh_size - symbols[k].st_name)));
            }
        }
        return names;
    }

    // Whether a section that is loaded with the library holds the text (NUL included).
    bool LoadsText(const char* text) const
    {
        const Elf64_Shdr* sections = Sections();
        const std::string needle(text, std::strlen(text) + 1);
        for (int i = 0; sections != nullptr && i < Header()->e_shnum; ++i)
        {
            if ((sections[i].sh_flags & SHF_ALLOC) == 0 || sections[i].sh_type == SHT_NOBITS || !Holds(sections[i]))
                continue;
            if (memmem(data + sections[i].sh_offset, sections[i].sh_size, needle.data(), needle.size()))
                return true;
        }
        return false;
    }

private:
    const Elf64_Ehdr* Header() const { return reinterpret_cast<const Elf64_Ehdr*>(data); }
    const Elf64_Shdr* Sections() const
    {
        if (size < sizeof(Elf64_Ehdr) || std::memcmp(data, ELFMAG, SELFMAG) != 0)
            return nullptr;
        const Elf64_Ehdr* header = Header();
        if (header->e_shoff == 0 || header->e_shoff + size_t(header->e_shnum) * sizeof(Elf64_Shdr) > size)
            return nullptr;
        return reinterpret_cast<const Elf64_Shdr*>(data + header->e_shoff);
    }
    bool Holds(const Elf64_Shdr& section) const
    {
        return section.sh_type == SHT_NOBITS ||
               (section.sh_offset <= size && section.sh_size <= size - section.sh_offset);
    }

    const char* data = nullptr;
    size_t size = 0;
};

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
        EXPECT_EQ(entries, CElfFile(BundlePath(bundle)).DefinedSymbols(SHT_DYNSYM, true)) << bundle;
}

// The classes only the stereo wrapper uses are linked into the stereo bundle alone. Looked for
// in the full symbol table, since the bundles keep everything but their entries hidden; the
// bundles in the build folder are not stripped, and one without a symbol table fails here.
TEST(TriluneBundleExports, OnlyTheStereoBundleHoldsTheStereoClasses)
{
    // Parts of the mangled names: a class's length-prefixed name, or a template with the
    // length-prefixed name of its type argument.
    struct SStereoOnly
    {
        const char* name;
        const char* argument;
    };
    const SStereoOnly stereoOnly[] = {
        {"21TStereoFromMonoFilterIN14PluginsFilters8CTrilune", ""},
        {"17TMonoToStereoInfoI", "10CParamInfo"},
        {"17TMonoToStereoInfoI", "11CStringInfo"},
        {"17TMonoToStereoInfoI", "10CCurveInfo"},
        {"17TMonoToStereoInfoI", "12CSurfaceInfo"},
        {"18COutputDataSyncMux", ""},
        {"21CConstParamsValuesMux", ""},
        {"23CConstFunctionValuesMux", ""},
        {"21CAudioStreamToStreams", ""},
        {"20TConstValueVectorMuxIPKc", ""},
        {"20TConstValueVectorMuxIRKN", "15IBinaryFunction"},
        {"10TVectorMuxIN", "6IDirty"},
        {"15TConstVectorMuxIN", "6IDirty"},
    };
    const auto holding = [](const std::set<std::string>& symbols, const SStereoOnly& stereo) {
        std::vector<std::string> found;
        for (const std::string& symbol : symbols)
        {
            const size_t at = symbol.find(stereo.name);
            if (at != std::string::npos && symbol.find(stereo.argument, at) != std::string::npos)
                found.push_back(symbol);
        }
        return found;
    };

    const CElfFile stereo(BundlePath("TriluneStereo"));
    const CElfFile mono(BundlePath("TriluneMono"));
    const std::set<std::string> stereoSymbols = stereo.DefinedSymbols(SHT_SYMTAB, false);
    const std::set<std::string> monoSymbols = mono.DefinedSymbols(SHT_SYMTAB, false);
    ASSERT_FALSE(stereoSymbols.empty()) << "TriluneStereo.so has no symbol table";
    ASSERT_FALSE(monoSymbols.empty()) << "TriluneMono.so has no symbol table";
    // Both hold the equalizer itself.
    EXPECT_FALSE(holding(monoSymbols, {"14PluginsFilters8CTrilune", ""}).empty());
    for (const SStereoOnly& entry : stereoOnly)
    {
        EXPECT_FALSE(holding(stereoSymbols, entry).empty()) << entry.name << entry.argument;
        const std::vector<std::string> inMono = holding(monoSymbols, entry);
        EXPECT_TRUE(inMono.empty()) << entry.name << entry.argument << ": " << inMono.size() << " symbols, e.g. "
                                    << (inMono.empty() ? std::string() : inMono.front());
    }
    for (const char* suffix : {" (L)", " (R)"})
    {
        EXPECT_TRUE(stereo.LoadsText(suffix)) << suffix;
        EXPECT_FALSE(mono.LoadsText(suffix)) << suffix;
    }
}
