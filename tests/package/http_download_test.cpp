#include "package/http_download.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "bench_parts/skipping.h"
#include "package/download_fixture.h"

namespace {

using HttpDownload = DownloadTest;

std::vector<std::string> HeaderNames(const bench::LoggedRequest& request) {
    std::vector<std::string> names;
    for (const std::string& header : request.headers) {
        names.push_back(header.substr(0, header.find(':')));
    }
    return names;
}

TEST_F(HttpDownload, SavesABodyOfKnownLengthAndPublishesIt) {
    constexpr size_t kSize = 3 * kMebibyte + 5;
    EXPECT_TRUE(Download(L"body/" + std::to_wstring(kSize)));
    EXPECT_TRUE(SavedBytes() == bench::PatternBytes(kSize));
    const JobState state = snapshot();
    EXPECT_EQ(state.stage, JobStage::Downloading);
    EXPECT_EQ(state.bytesTotal, kSize);
    EXPECT_EQ(state.bytesReceived, kSize);
    EXPECT_EQ(state.bytesPerSecond, 0.0);
    EXPECT_EQ(state.statusLine, L"Downloading client package...");
    EXPECT_EQ(state.detailLine, L"");
    ExpectNoFailure();
}

TEST_F(HttpDownload, SavesBodiesAroundTheSizeOfOneRead) {
    for (const size_t size : {size_t{1}, kMebibyte - 1, kMebibyte, kMebibyte + 1, 2 * kMebibyte}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(Download(L"body/" + std::to_wstring(size)));
        EXPECT_TRUE(SavedBytes() == bench::PatternBytes(size));
        EXPECT_EQ(snapshot().bytesReceived, size);
    }
}

TEST_F(HttpDownload, TakesTheTotalAsUnknownWithoutALength) {
    for (const wchar_t* const behavior : {L"without_length/1500000", L"chunked/1500000"}) {
        SCOPED_TRACE(testing::PrintToString(behavior));
        EXPECT_TRUE(Download(behavior));
        EXPECT_TRUE(SavedBytes() == bench::PatternBytes(1500000));
        EXPECT_EQ(snapshot().bytesTotal, 0u);
        EXPECT_EQ(snapshot().bytesReceived, 1500000u);
    }
}

TEST_F(HttpDownload, MakesAnEmptyFileOfAnEmptyBody) {
    for (const wchar_t* const behavior : {L"body/0", L"without_length/0", L"status/204"}) {
        SCOPED_TRACE(testing::PrintToString(behavior));
        bench::WriteFile(archive_, "older");
        EXPECT_TRUE(Download(behavior));
        EXPECT_EQ(SavedBytes(), "");
        EXPECT_EQ(snapshot().bytesReceived, 0u);
    }
}

TEST_F(HttpDownload, TakesEveryStatusFrom200To299) {
    for (const wchar_t* const status : {L"200", L"201", L"203", L"206", L"226", L"299"}) {
        SCOPED_TRACE(testing::PrintToString(status));
        EXPECT_TRUE(Download(L"status/" + std::wstring(status)));
        EXPECT_EQ(SavedBytes(), bench::PatternBytes(6));
    }
}

TEST_F(HttpDownload, ReplacesALongerFile) {
    bench::WriteFile(archive_, std::string(5000, 'x'));
    EXPECT_TRUE(Download(L"body/1000"));
    EXPECT_EQ(SavedBytes(), bench::PatternBytes(1000));
}

TEST_F(HttpDownload, TakesAShortBodyForTheWholePackage) {
    EXPECT_TRUE(Download(L"short/2000000/1500000"));
    EXPECT_TRUE(SavedBytes() == bench::PatternBytes(1500000));
    EXPECT_EQ(snapshot().bytesTotal, 2000000u);
    EXPECT_EQ(snapshot().bytesReceived, 1500000u);
    ExpectNoFailure();
}

TEST_F(HttpDownload, TakesABodyThatStallsAndEndsForTheWholePackage) {
    auto download = std::async(std::launch::async,
                               [&] { return Download(L"stall_and_close/3000000/1500000"); });
    EXPECT_TRUE(WaitForFileSize(1));
    server_.ReleaseWaits();
    EXPECT_TRUE(download.get());
    EXPECT_TRUE(SavedBytes() == bench::PatternBytes(1500000));
    EXPECT_EQ(snapshot().bytesTotal, 3000000u);
    EXPECT_EQ(snapshot().bytesReceived, 1500000u);
    ExpectNoFailure();
}

TEST_F(HttpDownload, UnderstandsLengthsOverFourGibibytes) {
    EXPECT_TRUE(Download(L"short/6000000000/10"));
    EXPECT_EQ(snapshot().bytesTotal, 6000000000u);
    EXPECT_EQ(snapshot().bytesReceived, 10u);
}

TEST_F(HttpDownload, WaitsForASlowServer) {
    EXPECT_TRUE(Download(L"drip/3000/500/50"));
    EXPECT_EQ(SavedBytes(), bench::PatternBytes(3000));
}

TEST_F(HttpDownload, SavesAnEncodedBodyAsItIsSent) {
    EXPECT_TRUE(Download(L"encoded/3000"));
    EXPECT_EQ(SavedBytes(), bench::PatternBytes(3000));
    EXPECT_EQ(server_.RequestLog().at(0).HeaderValue("Accept-Encoding"), "");
}

TEST_F(HttpDownload, FollowsRedirectsAndTakesTheLastAnswersLength) {
    for (const wchar_t* const behavior :
         {L"redirect/absolute/body/1000", L"redirect/relative/body/1000",
          L"redirect/named/body/1000", L"redirect/query/body/1000",
          L"redirect/absolute/redirect/relative/redirect/named/body/1000"}) {
        SCOPED_TRACE(testing::PrintToString(behavior));
        EXPECT_TRUE(Download(behavior));
        EXPECT_EQ(SavedBytes(), bench::PatternBytes(1000));
        EXPECT_EQ(snapshot().bytesTotal, 1000u);
    }
}

TEST_F(HttpDownload, AsksTheHostThatARedirectNames) {
    EXPECT_TRUE(Download(L"redirect/named/body/10"));
    const auto log = server_.RequestLog();
    ASSERT_EQ(log.size(), 2u);
    const std::string port = std::to_string(server_.HttpPort());
    EXPECT_EQ(log[0].HeaderValue("Host"), "127.0.0.1:" + port);
    EXPECT_EQ(log[1].HeaderValue("Host"), "localhost:" + port);
    EXPECT_EQ(log[1].requestLine, "GET " + server_.ObjectName("body/10") + " HTTP/1.1");
}

TEST_F(HttpDownload, DownloadsOverHttpsAndFollowsRedirectsFromAndToIt) {
    const bench::TestAuthority authority;
    SKIP_ON_WINDOWS_WITHOUT(authority.Trusted(),
                            "a certificate store that trusts without a question");
    struct Row {
        std::wstring url;
        std::vector<std::string> schemes;
    };
    const Row rows[] = {
        {server_.SecureUrl(L"body/1500000"), {"https"}},
        {server_.Url(L"redirect/https/body/1500000"), {"http", "https"}},
        {server_.SecureUrl(L"redirect/http/body/1500000"), {"https", "http"}},
    };
    std::vector<std::string> schemes;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.url));
        EXPECT_TRUE(DownloadPackage(row.url, archive_));
        EXPECT_TRUE(SavedBytes() == bench::PatternBytes(1500000));
        schemes.insert(schemes.end(), row.schemes.begin(), row.schemes.end());
    }
    std::vector<std::string> seen;
    for (const bench::LoggedRequest& request : server_.RequestLog()) {
        seen.push_back(request.scheme);
    }
    EXPECT_EQ(seen, schemes);
}

TEST_F(HttpDownload, RequestsPathAndQueryOfTheUrl) {
    struct Row {
        std::wstring behavior;
        std::string objectName;
    };
    const Row rows[] = {
        {L"file/pkg.zip", "file/pkg.zip"},
        {L"file/pkg.zip?token=abc", "file/pkg.zip?token=abc"},
        {L"file/pkg.zip?", "file/pkg.zip?"},
        {L"file/a%20b.zip?x=%26&y=1+2", "file/a%20b.zip?x=%26&y=1+2"},
        {L"file/a b.zip", "file/a%20b.zip"},
        {L"file/\u00FC.zip", "file/%C3%BC.zip"},
        {L"file/?" + std::wstring(8000, L'q'), "file/?" + std::string(8000, 'q')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.objectName.substr(0, 50));
        EXPECT_TRUE(Download(row.behavior));
        EXPECT_EQ(server_.RequestLog().back().requestLine,
                  "GET " + server_.ObjectName(row.objectName) + " HTTP/1.1");
    }
}

TEST_F(HttpDownload, SendsItsUserAgentAndNoHeaderOfItsOwn) {
    EXPECT_TRUE(Download(L"body/10"));
    const auto log = server_.RequestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(HeaderNames(log[0]),
                testing::UnorderedElementsAre("Connection", "User-Agent", "Host"));
    EXPECT_EQ(log[0].HeaderValue("User-Agent"), "KrvBrennickRepair/1.0");
    EXPECT_EQ(log[0].HeaderValue("Host"), "127.0.0.1:" + std::to_string(server_.HttpPort()));
}

TEST_F(HttpDownload, WritesToAPathWithBlanksQuotesAndUnicode) {
    const auto odd = scratch_.Path() / L"it's \u4FEE\u7406 p\u00E4ck.zip";
    EXPECT_TRUE(DownloadPackage(server_.Url(L"body/1000"), odd));
    EXPECT_EQ(bench::ReadFile(odd), bench::PatternBytes(1000));
}

TEST(PackageAddressTest, SplitsUrls) {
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

TEST(PackageAddressTest, TakesHostAndPathUpToTheirLimits) {
    const std::wstring host(511, L'h');
    const std::wstring path = L"/" + std::wstring(4094, L'p');
    const std::wstring query = L"?" + std::wstring(10000, L'q');
    const auto address = SplitPackageUrl(L"http://" + host + path + query);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->host, host);
    EXPECT_EQ(address->objectName, path + query);
    EXPECT_FALSE(SplitPackageUrl(L"http://" + host + L"h" + path));
    EXPECT_FALSE(SplitPackageUrl(L"http://" + host + path + L"p"));
}

TEST(PackageAddressTest, RefusesWhatIsNoUrl) {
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
}

TEST(HttpStatus, IsNamedInTheMessage) {
    EXPECT_EQ(HttpStatusMessage(404), L"The server returned HTTP 404.");
    EXPECT_EQ(HttpStatusMessage(0), L"The server returned HTTP 0.");
}

}  // namespace
