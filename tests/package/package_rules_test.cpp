// The rules of the package stage that are functions of texts and numbers.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "package/http_download.h"
#include "package/package_hash.h"
#include "package/package_source.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(PackageUrl, IsTheFirstMirrorOnlyForTheSecondOfSeveralServers) {
    struct Row {
        bool multiRepairTool;
        std::vector<std::wstring> mirrors;
        bool primaryServer;
        bool severalServers;
        std::wstring url;
    };
    const Row rows[] = {
        {true, {L"m1", L"m2"}, true, true, L"main"},
        {true, {L"m1", L"m2"}, false, true, L"m1"},
        {true, {L""}, false, true, L""},
        {true, {}, true, false, L"main"},
        {true, {}, false, false, L"main"},
        {false, {L"m1"}, true, false, L"main"},
        {false, {L"m1"}, false, false, L"main"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.multiRepairTool << row.mirrors.size() << row.primaryServer);
        ToolConfig config;
        config.multiRepairTool = row.multiRepairTool;
        config.archiveUrl = L"main";
        config.archiveMirrorUrls = row.mirrors;
        EXPECT_EQ(HasSeveralServers(config), row.severalServers);
        EXPECT_EQ(ChoosePackageUrl(config, row.primaryServer), row.url);
    }
}

TEST(PackageUrl, OfAJobIsTheSelectedOrTheConfiguredOneWithAnHttpScheme) {
    struct Row {
        std::wstring_view selected;
        std::wstring archiveUrl;
        std::optional<std::wstring> url;
    };
    const Row rows[] = {
        {L"http://", L"", L"http://"},
        {L"https://", L"", L"https://"},
        {L" https://host/a b.zip\n", L"http://main", L"https://host/a b.zip"},
        {L" \t\r\n", L"http://main ", L"http://main "},
        {L"", L" http://main", std::nullopt},
        {L"", L"", std::nullopt},
        {L"ftp://host", L"http://main", std::nullopt},
        {L"http:/", L"", std::nullopt},
        {L"http:/host", L"", std::nullopt},
        {L"https:/", L"", std::nullopt},
        {L"HTTP://host", L"", std::nullopt},
        {L"Https://host", L"", std::nullopt},
        {L"xhttp://host", L"", std::nullopt},
        {L"httpx://host", L"", std::nullopt},
        {L"file:///c:/http://", L"", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(JobPackageUrl(row.selected, row.archiveUrl), row.url)
            << std::wstring(row.selected) << L"|" << row.archiveUrl;
    }
}

TEST(ArchiveKindFor, FollowsTheTypeWhateverTheUrl) {
    const std::pair<std::wstring, ArchiveKind> rows[] = {
        {L"rar", ArchiveKind::Rar},        {L"RAR", ArchiveKind::Rar},
        {L" \tRar\r\n", ArchiveKind::Rar}, {L"zip", ArchiveKind::Zip},
        {L"7z", ArchiveKind::Zip},         {L"", ArchiveKind::Zip},
        {L" ", ArchiveKind::Zip},          {L".rar", ArchiveKind::Zip},
        {L"rar5", ArchiveKind::Zip},       {L"r ar", ArchiveKind::Zip},
        {L"\u00A0rar", ArchiveKind::Zip},  {L"automatic", ArchiveKind::Zip},
    };
    for (const auto& [type, kind] : rows) {
        SCOPED_TRACE(testing::PrintToString(type));
        EXPECT_EQ(ArchiveKindFor(type, L"", L"", L"http://a/x.rar"), kind);
        EXPECT_EQ(ArchiveKindFor(type, L"", L"", L"http://a/x.zip"), kind);
    }
}

TEST(ArchiveKindFor, FindsRarAnywhereInTheUrlForAuto) {
    const std::pair<std::wstring, ArchiveKind> rows[] = {
        {L"http://a/pkg.rar", ArchiveKind::Rar},
        {L"http://a/PKG.RAR", ArchiveKind::Rar},
        {L"http://a/pkg.zip?mirror=x.rar", ArchiveKind::Rar},
        {L"http://a/get?file=pkg.rar&x=1", ArchiveKind::Rar},
        {L"http://a/files.rar/pkg.zip", ArchiveKind::Rar},
        {L".rar", ArchiveKind::Rar},
        {L"http://a/pkg.zip", ArchiveKind::Zip},
        {L"http://a/pkg", ArchiveKind::Zip},
        {L"http://a/pkgrar", ArchiveKind::Zip},
        {L"http://a/pkg.ra", ArchiveKind::Zip},
        {L"", ArchiveKind::Zip},
    };
    for (const auto& [url, kind] : rows) {
        EXPECT_EQ(ArchiveKindFor(L" Auto ", L"", L"", url), kind) << testing::PrintToString(url);
    }
}

TEST(ArchiveKindFor, PrefersHintThenSelectedUrlThenArchiveUrlForAuto) {
    struct Row {
        std::wstring hint;
        std::wstring selected;
        std::wstring archiveUrl;
        ArchiveKind kind;
    };
    const Row rows[] = {
        {L"x.rar", L"x.zip", L"x.zip", ArchiveKind::Rar},
        {L"x.zip", L"x.rar", L"x.rar", ArchiveKind::Zip},
        {L" ", L"x.rar", L"x.rar", ArchiveKind::Zip},
        {L"", L"x.rar", L"x.zip", ArchiveKind::Rar},
        {L"", L"x.zip", L"x.rar", ArchiveKind::Zip},
        {L"", L" \t\r\n", L"x.rar", ArchiveKind::Rar},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ArchiveKindFor(L"auto", row.hint, row.selected, row.archiveUrl), row.kind)
            << testing::PrintToString(row.hint + L"|" + row.selected);
    }
}

TEST(TemporaryName, OfTheArchiveIsTheSanitizedToolNameWithProcessAndTime) {
    const std::pair<std::wstring, std::wstring> rows[] = {
        {L"KrvBrennickInstaller.exe", L"KrvBrennickInstaller.exe"},
        {L"a:b|c.exe", L"a_b_c.exe"},
        {L"\\/:*?\"<>|", L"_________"},
        {L" \tRepair Tool.exe\r\n", L"Repair Tool.exe"},
        {L"", L"KrvBrennickInstaller"},
        {L" \t\r\n", L"KrvBrennickInstaller"},
        {L"R\u00E9paration \u4FEE.exe", L"R\u00E9paration \u4FEE.exe"},
    };
    for (const auto& [toolName, base] : rows) {
        EXPECT_EQ(ArchiveFileName(toolName, 4312, 91234567, ArchiveKind::Zip),
                  base + L"_4312_91234567.zip");
    }
    EXPECT_EQ(ArchiveFileName(L"t", 0, 0, ArchiveKind::Rar), L"t_0_0.rar");
    EXPECT_EQ(ArchiveFileName(L"t", 4294967295, 18446744073709551615u, ArchiveKind::Zip),
              L"t_4294967295_18446744073709551615.zip");
}

TEST(TemporaryName, OfTheJobFolderHoldsProcessAndTime) {
    EXPECT_EQ(JobFolderName(4312, 91234590), L"KrvBrennickRepair_4312_91234590");
}

TEST(SplitPackageUrl, SplitsUrls) {
    struct Row {
        std::wstring url;
        std::wstring host;
        int port;
        std::wstring objectName;
        bool secure;
    };
    const Row rows[] = {
        {L"http://host/pkg.zip?token=abc", L"host", 80, L"/pkg.zip?token=abc", false},
        {L"https://host/pkg.zip", L"host", 443, L"/pkg.zip", true},
        {L"http://host:8080/a/b", L"host", 8080, L"/a/b", false},
        {L"https://host:80/a", L"host", 80, L"/a", true},
        {L"http://host:443/a", L"host", 443, L"/a", false},
        {L"http://host", L"host", 80, L"", false},
        {L"http://host/p?a=/b?c#d", L"host", 80, L"/p?a=/b?c#d", false},
        {L"http://user:word@host/p", L"host", 80, L"/p", false},
        {L"http://host/a%41?b=%20c", L"host", 80, L"/a%41?b=%20c", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.url));
        const auto address = SplitPackageUrl(row.url);
        ASSERT_TRUE(address);
        EXPECT_EQ(address->host, row.host);
        EXPECT_EQ(address->port, row.port);
        EXPECT_EQ(address->objectName, row.objectName);
        EXPECT_EQ(address->secure, row.secure);
    }
}

TEST(SplitPackageUrl, LimitsHostAndPathButNotTheQuery) {
    const std::wstring host(511, L'h');
    const std::wstring path = L"/" + std::wstring(4094, L'p');
    const std::wstring query = L"?" + std::wstring(10000, L'q');
    const auto address = SplitPackageUrl(L"http://" + host + path + query);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->host, host);
    EXPECT_EQ(address->objectName, path + query);
    EXPECT_FALSE(SplitPackageUrl(L"http://" + host + L"h" + path));
    EXPECT_FALSE(SplitPackageUrl(L"http://" + host + path + L"p"));
    for (const wchar_t* const url : {L"", L"http://", L"https://", L"pkg.zip", L"ftp://host/pkg"}) {
        EXPECT_FALSE(SplitPackageUrl(url)) << testing::PrintToString(url);
    }
}

TEST(HttpStatus, SucceedsFrom200To299) {
    for (const uint32_t status : {200u, 201u, 204u, 206u, 299u}) {
        EXPECT_TRUE(IsSuccessStatus(status)) << status;
    }
    for (const uint32_t status : {0u, 100u, 199u, 300u, 301u, 404u, 500u, 4294967295u}) {
        EXPECT_FALSE(IsSuccessStatus(status)) << status;
    }
    EXPECT_EQ(HttpStatusMessage(404), L"The server returned HTTP 404.");
    EXPECT_EQ(HttpStatusMessage(0), L"The server returned HTTP 0.");
}

TEST(DownloadBlock, IsCompleteWhenFullOrAfterAQuarterOfASecond) {
    EXPECT_FALSE(IsBlockComplete(0, nanoseconds(0)));
    EXPECT_FALSE(IsBlockComplete(0x0FFFFF, nanoseconds(249999999)));
    EXPECT_TRUE(IsBlockComplete(0x100000, nanoseconds(0)));
    EXPECT_TRUE(IsBlockComplete(1, nanoseconds(250000000)));
    EXPECT_TRUE(IsBlockComplete(1, std::chrono::hours(1)));
}

TEST(DownloadBlock, TakesWhatIsAvailableAndFits) {
    struct Row {
        uint32_t bytes;
        uint32_t bytesAvailable;
        uint32_t nextRead;
    };
    const Row rows[] = {
        {0, 8192, 8192},
        {0, 1, 1},
        {0, 0, 1},
        {0, 0x100000, kBlockBytes},
        {0, 0x100001, kBlockBytes},
        {5000, 0, 1},
        {0x0FFFFF, 1, 1},
        {0x0FFFFF, 2, 1},
        {0x0FFFFF, 0, 1},
        {0x0FE000, 8193, 8192},
        {1, 0xFFFFFFFF, 0x0FFFFF},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(NextReadBytes(row.bytes, row.bytesAvailable), row.nextRead)
            << row.bytes << ", " << row.bytesAvailable;
    }
}

TEST(DownloadPace, IsDueAfter350Milliseconds) {
    const std::pair<long long, bool> rows[] = {
        {0, false}, {349999999, false}, {350000000, true}, {350000001, true}, {9000000000, true},
    };
    for (const auto& [elapsedNs, due] : rows) {
        SCOPED_TRACE(elapsedNs);
        const DownloadPace::Clock::time_point start(std::chrono::hours(5));
        DownloadPace pace(start);
        const auto speed = pace.Add(700, start + nanoseconds(elapsedNs));
        ASSERT_EQ(speed.has_value(), due);
        if (due) {
            EXPECT_DOUBLE_EQ(*speed, 700.0 / (static_cast<double>(elapsedNs) / 1e9));
        }
    }
}

TEST(DownloadPace, StartsAfreshAfterEachPublication) {
    const DownloadPace::Clock::time_point start{};
    DownloadPace pace(start);
    EXPECT_FALSE(pace.Add(100, start + milliseconds(300)));
    EXPECT_EQ(pace.Add(300, start + milliseconds(500)), 800.0);
    EXPECT_FALSE(pace.Add(50, start + milliseconds(840)));
    EXPECT_EQ(pace.Add(50, start + milliseconds(1000)), 200.0);
    EXPECT_EQ(pace.Add(0, start + milliseconds(2000)), 0.0);
}

TEST(NormalizeHexDigest, KeepsOnlyHexDigitsInLowerCase) {
    const std::pair<std::wstring, std::wstring> rows[] = {
        {L"0123456789abcdef", L"0123456789abcdef"},
        {L"ABCDEF", L"abcdef"},
        {L" \t12:34-56 78\r\n", L"12345678"},
        {L"sha256:ab", L"a256ab"},
        {L"-", L""},
        {L"", L""},
        {L"ghxyzGHXYZ@`/:", L""},
        {L"\uFF11\uFF21", L""},  // Full-width "1" and "A".
        {L"\u0430\u00AA", L""},  // Cyrillic "a", feminine ordinal.
    };
    for (const auto& [text, digits] : rows) {
        EXPECT_EQ(NormalizeHexDigest(text), digits);
    }
}

}  // namespace
