#include "Kestrom/Platform/MainQueue.hpp"
#include "Platform/Networking/CurlURLSessionFactory.hpp"
#include "Tests/Platform/Networking/SessionTest.hpp"

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>

namespace kestrom::networking {
namespace {

using ExchangeTest = SessionTest;
using tests::answerOf;
using tests::LoopbackConnection;
using tests::LoopbackServer;

/// The request line, a bar and the headers by name; that of the codings, which differ by libcurl's build, without them.
std::string shapeOf(const std::string& head) {
  std::istringstream stream(head);
  std::string first;
  std::getline(stream, first, '\r');
  std::set<std::string> lines;
  for (std::string line; std::getline(stream.ignore(1), line, '\r');) {
    lines.insert(line.starts_with("Accept-Encoding:") ? "Accept-Encoding:…" : line);
  }
  std::string shape = first + " |";
  for (const std::string& line : lines) shape += " " + line + ";";
  return shape;
}

TEST_F(ExchangeTest, SendsWhatTheRequestSaysAndNothingElse) {
  const auto withHeaders = [](URLRequest request, std::initializer_list<HTTPHeader> headers) {
    for (const HTTPHeader& header : headers) request.headers.set(header.name, header.value);
    return request;
  };
  URLRequest put = postTo("https://api.test/b", "xy");
  put.method = "PUT";
  struct Row {
    URLRequest request;
    std::string_view shape;
    std::string_view body;
  };
  const std::string big(1500000, 'b');
  const Row rows[] = {
      {requestTo("https://api.test/a/../b%20c?x=1&y#part"),
       "GET /a/../b%20c?x=1&y HTTP/1.1 | Accept-Encoding:…; Accept: */*; Host: api.test;", ""},
      {requestTo("https://api.test:8443", "DELETE"),
       "DELETE / HTTP/1.1 | Accept-Encoding:…; Accept: */*; Host: api.test:8443;", ""},
      {requestTo("https://api.test/h", "HEAD"), "HEAD /h HTTP/1.1 | Accept-Encoding:…; Accept: */*; Host: api.test;",
       ""},
      {postTo("https://api.test/b", big),
       "POST /b HTTP/1.1 | Accept-Encoding:…; Accept: */*; Content-Length: 1500000; Host: api.test;", big},
      {postTo("https://api.test/b", ""),
       "POST /b HTTP/1.1 | Accept-Encoding:…; Accept: */*; Content-Length: 0; Host: api.test;", ""},
      {requestTo("https://api.test/b", "POST"),
       "POST /b HTTP/1.1 | Accept-Encoding:…; Accept: */*; Content-Length: 0; Host: api.test;", ""},
      {put, "PUT /b HTTP/1.1 | Accept-Encoding:…; Accept: */*; Content-Length: 2; Host: api.test;", "xy"},
      {withHeaders(postTo("https://api.test/", "{}"), {{"Content-Type", "application/json"},
                                                       {"authorization", "Bearer "},
                                                       {"Empty", ""},
                                                       {"Content-Length", "77"},
                                                       {"transfer-encoding", "chunked"},
                                                       {"Text", "gr\xc3\xbc\xc3\x9f\t2"}}),
       "POST / HTTP/1.1 | Accept-Encoding:…; Accept: */*; Content-Length: 2; Content-Type: application/json; Empty:; "
       "Host: api.test; Text: gr\xc3\xbc\xc3\x9f\t2; authorization: Bearer;",
       "{}"},
  };
  const auto server = serve(LoopbackServer::answering(answerOf("")));
  const auto session = sessionFor(*server);
  std::size_t count = 0;
  for (const Row& row : rows) {
    EXPECT_EQ(labelOf(fetch(*session, row.request)), "200") << row.shape;
    ASSERT_EQ(server->requests().size(), ++count);
    EXPECT_EQ(shapeOf(server->requests().back().head), row.shape);
    EXPECT_TRUE(server->requests().back().body == row.body) << row.shape;
  }
  EXPECT_EQ(server->connectionCount(), 2) << "one for each port of the URLs";
}

TEST_F(ExchangeTest, RefusesWhatWouldMeanSomethingElseOnTheWire) {
  const auto server = serve(LoopbackServer::answering(answerOf("")));
  const auto session = sessionFor(*server);
  const auto withHeader = [](std::string_view name, std::string_view value) {
    URLRequest request = requestTo("https://api.test/");
    request.headers.set(name, value);
    return request;
  };
  URLRequest headWithContent = postTo("https://api.test/", "x");
  headWithContent.method = "HEAD";
  const URLRequest rows[] = {
      withHeader("A", "b\r\nC: d"),
      withHeader("A", "b\nC: d"),
      withHeader("A", std::string_view("b\0c", 3)),
      withHeader("A", "b\x7f"),
      withHeader("A\r\nB", "c"),
      withHeader("A:", "b"),
      withHeader("A ", "b"),
      withHeader("", "b"),
      requestTo("https://api.test/", ""),
      requestTo("https://api.test/", "GET /other"),
      requestTo("https://api.test/", "GET\r\nA: b"),
      headWithContent,
  };
  for (const URLRequest& request : rows) {
    EXPECT_EQ(labelOf(fetch(*session, request)), "invalidRequest") << (&request - rows);
  }
  for (const std::string_view url : {"http://api.test/", "ftp://api.test/", "file:///etc/hosts", "https:///a",
                                     "https:a", "/a", "https://user:word@api.test/", "https://api.test:99999/"}) {
    EXPECT_EQ(labelOf(fetch(*session, requestTo(url))), "unsupportedURL") << url;
  }
  EXPECT_EQ(server->connectionCount(), 0);
}

TEST_F(ExchangeTest, TakesAnyStatusAsAnAnswer) {
  struct Row {
    std::string_view answer;
    std::string_view status;
    std::string_view content;
    std::string_view header;
    std::string_view value;
  };
  const std::string chunked =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nA: 1\r\na: 2\r\n\r\n3\r\nabc\r\n2;x=y\r\nde\r\n0\r\nA: "
      "3\r\n\r\n";
  // Fifty times {"a":"kestrom"}.
  constexpr std::string_view kZipped(
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xab\x56\x4a\x54\xb2\x52\xca\x4e\x2d\x2e\x29\xca\xcf\x55\xaa\xad\x1e\xe5"
      "\x8e\x72\x87\x2f\x17\x00\x44\x29\x4a\x0f\xee\x02\x00\x00",
      42);
  std::string plain;
  for (int i = 0; i < 50; ++i) plain += R"({"a":"kestrom"})";
  const std::string zipped = answerOf(kZipped, "200 OK", "Content-Encoding: gzip\r\n");
  const Row rows[] = {
      {"HTTP/1.1 204 No Content\r\nA: 1\r\n\r\n", "204", "", "A", "1"},
      {"HTTP/1.1 302 Found\r\nLocation: https://other.test/\r\nContent-Length: 2\r\n\r\nno", "302", "no", "location",
       "https://other.test/"},
      {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic\r\nContent-Length: 0\r\n\r\n", "401", "",
       "WWW-Authenticate", "Basic"},
      {"HTTP/1.1 500 Oh\r\nContent-Length: 3\r\n\r\n\xff\r\n", "500", "\xff\r\n", "B", ""},
      {"HTTP/1.1 103 Early Hints\r\nA: 0\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", "200", "x", "A", ""},
      {chunked, "200", "abcde", "A", "1,2"},
      {zipped, "200", plain, "Content-Encoding", "gzip"},
  };
  for (const Row& row : rows) {
    const auto server = serve(LoopbackServer::answering(std::string(row.answer)));
    const auto session = sessionFor(*server);
    for (const std::string_view method : {"GET", "POST"}) {
      const DataResult result = fetch(*session, requestTo("https://api.test/x", std::string(method)));
      EXPECT_EQ(labelOf(result), row.status);
      if (!result) continue;
      EXPECT_EQ(textOf(result), row.content) << row.status;
      EXPECT_EQ(headOf(result->response).url, *foundation::URL::parse("https://api.test/x"));
      EXPECT_EQ(headOf(result->response).headers.value(row.header).value_or(""), row.value) << row.status;
    }
    EXPECT_EQ(server->connectionCount(), 1) << row.status;
  }
}

TEST_F(ExchangeTest, TakesAnAnswerWithoutLengthWhole) {
  const auto server = serve([](LoopbackConnection& connection, int) {
    connection.readRequest();
    connection.send("HTTP/1.0 200 OK\r\n\r\nall of it");
    connection.closeProperly();
  });
  const auto session = sessionFor(*server);
  EXPECT_EQ(textOf(fetch(*session, requestTo("https://api.test/"))), "all of it");
}

TEST_F(ExchangeTest, UploadsFilesPieceByPiece) {
  const auto server = serve(LoopbackServer::answering(answerOf("{}")));
  const auto session = sessionFor(*server);
  std::string big;
  for (int i = 0; big.size() < (3u << 20); ++i) big += std::to_string(i);
  for (const std::string& content : {std::string(), std::string("x"), big}) {
    URLRequest request = postTo("https://api.test/upload", "not this");
    request.headers.set("Content-Type", "multipart/form-data; boundary=b");
    EXPECT_EQ(textOf(upload(*session, request, writeFile("upload", content))), "{}");
    EXPECT_TRUE(server->requests().back().body == content) << content.size();
    EXPECT_EQ(shapeOf(server->requests().back().head),
              "POST /upload HTTP/1.1 | Accept-Encoding:…; Accept: */*; Content-Length: " +
                  std::to_string(content.size()) + "; Content-Type: multipart/form-data; boundary=b; Host: api.test;");
  }
  EXPECT_EQ(server->connectionCount(), 1);
}

TEST_F(ExchangeTest, TakesAnAnswerThatComesBeforeTheUploadHasEnded) {
  const auto server = serve([](LoopbackConnection& connection, int) {
    connection.readHead();
    connection.send(answerOf("too large", "413 Content Too Large", "Connection: close\r\n"));
    connection.waitForEnd();
  });
  const auto session = sessionFor(*server);
  const auto file = writeFile("upload", std::string(32 << 20, 'u'));
  const DataResult result = upload(*session, requestTo("https://api.test/", "POST"), file);
  EXPECT_EQ(labelOf(result), "413");
  EXPECT_EQ(textOf(result), "too large");
}

TEST_F(ExchangeTest, DownloadsToAFileOfItsOwn) {
  const std::string content(2500000, 'd');
  const auto server = serve(LoopbackServer::answering(answerOf(content, "404 Not Found")));
  const auto session = sessionFor(*server);
  const DownloadResult first = download(*session, requestTo("https://api.test/"));
  const DownloadResult second = download(*session, requestTo("https://api.test/"));
  ASSERT_EQ(labelOf(first), "404");
  ASSERT_EQ(labelOf(second), "404");
  EXPECT_NE(first->file, second->file);
  std::ifstream stream(first->file.path(), std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator(stream), {}) == content);
  struct stat status{};
  ASSERT_EQ(::stat(first->file.path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(std::filesystem::path(first->file.path()).parent_path(), _directory / "temporary");
  EXPECT_EQ(temporaryFileCount(), 2u);
}

TEST_F(ExchangeTest, OpensConnectionsAtOnceUpToItsBound) {
  constexpr int kBound = 64;
  constexpr int kCount = kBound + 10;
  CountDown allAreThere(kBound);
  std::atomic<int> present = 0;
  std::atomic<int> mostPresent = 0;
  const auto server = serve([&](LoopbackConnection& connection, int index) {
    for (bool isFirst = index < kBound; connection.readRequest(); isFirst = false) {
      const int now = ++present;
      for (int most = mostPresent; now > most && !mostPresent.compare_exchange_weak(most, now);) {
      }
      if (isFirst) {
        allAreThere.count();
        if (!allAreThere.wait()) return;
      }
      --present;
      connection.send(answerOf("x"));
    }
  });
  const auto session = sessionFor(*server);
  CountDown done(kCount);
  std::atomic<int> answered = 0;
  std::vector<reactive::AnyCancellable> tokens;
  for (int i = 0; i < kCount; ++i) {
    tokens.push_back(session->dataTask(requestTo("https://api.test/"), [&](DataResult result) {
      if (textOf(result) == "x") ++answered;
      done.count();
    }));
  }
  EXPECT_TRUE(done.wait());
  EXPECT_EQ(answered, kCount);
  EXPECT_EQ(mostPresent, kBound);
}

TEST_F(ExchangeTest, CompletesOnTheDelegateQueue) {
  const auto server = serve(LoopbackServer::answering(answerOf("x")));
  CurlURLSessionFactory factory(configurationFor(server->port()), {});
  reactive::MainQueue queue;
  const auto session = factory.makeSession(&queue);
  std::thread::id thread;
  std::string text;
  const auto token = session->dataTask(requestTo("https://api.test/"), [&](DataResult result) {
    thread = std::this_thread::get_id();
    text = textOf(result);
    queue.stop();
  });
  queue.run();
  EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_EQ(text, "x");
  EXPECT_TRUE(token.isDone());
}

}  // namespace
}  // namespace kestrom::networking
