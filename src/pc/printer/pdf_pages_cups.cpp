// The page printer's CUPS target: each job's PDF submitted through libcups
// to a queue or the default destination, at exact scale on the job's paper.
#include <cups/cups.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "pc/dynamic_library.h"
#include "pc/printer/pdf_pages.h"

namespace tal::pc {

namespace {

// A server that does not answer within this time is taken as absent, so
// that ESCAPE is never held up long.
constexpr int kConnectMilliseconds = 2000;
// After a refusal the server is asked again at most this often while the
// system polls the printer.
constexpr auto kRetryInterval = std::chrono::seconds(1);

// The functions of libcups the target uses, bound when CUPS is first asked.
#define CUPS_FUNCTIONS(X) \
  X(cupsAddOption)        \
  X(cupsCancelJob2)       \
  X(cupsCreateJob)        \
  X(cupsEncryption)       \
  X(cupsFinishDocument)   \
  X(cupsFreeDests)        \
  X(cupsFreeOptions)      \
  X(cupsGetNamedDest)     \
  X(cupsGetOption)        \
  X(cupsLastError)        \
  X(cupsLastErrorString)  \
  X(cupsServer)           \
  X(cupsSetPasswordCB2)   \
  X(cupsStartDocument)    \
  X(cupsWriteRequestData) \
  X(httpClose)            \
  X(httpConnect2)         \
  X(ippPort)

struct Cups {
  TAL_LIBRARY_FUNCTIONS(CUPS_FUNCTIONS)
};

// The library belongs to the process: opened once, when a job first goes to CUPS.
const Cups* cups_library(std::string& why) {
  std::string error;
  const Cups* functions = process_library<Cups>("libcups.so.2", error);
  if (functions == nullptr) why = "the CUPS library could not be loaded: " + error;
  return functions;
}

const char* no_password(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

struct Connection {
  const Cups* api = nullptr;
  http_t* http = nullptr;
  cups_dest_t* dest = nullptr;
  ~Connection() {
    if (dest != nullptr) api->cupsFreeDests(1, dest);
    if (http != nullptr) api->httpClose(http);
  }
};

class CupsSink final : public PageSink {
 public:
  CupsSink(std::string queue, std::string server) : server_(std::move(server)) {
    // "QUEUE/INSTANCE" names an instance with its own saved options.
    auto slash = queue.find('/');
    if (slash != std::string::npos) {
      instance_ = queue.substr(slash + 1);
      queue.resize(slash);
    }
    queue_ = std::move(queue);
  }

  bool open(std::string& why) override {
    auto now = std::chrono::steady_clock::now();
    if (now < next_try_) {
      why = last_refusal_;
      return false;
    }
    Connection c;
    passing_ = false;
    if (connect(c, why) && accepting(c, why)) return true;
    last_refusal_ = why;
    next_try_ = now + kRetryInterval;
    return false;
  }

  bool deliver(const std::string& pdf, std::string_view title, const PageSetup& setup,
               std::string& why) override {
    Connection c;
    if (!connect(c, why) || !accepting(c, why)) return false;
    // The pages are drawn at exact scale on the paper the job asks for; no
    // filter may fit them to another.
    cups_option_t* options = nullptr;
    int count = api->cupsAddOption("media", setup.paper.media, 0, &options);
    count = api->cupsAddOption("print-scaling", "none", count, &options);
    std::string title_text(title);
    int job = api->cupsCreateJob(c.http, c.dest->name, title_text.c_str(), count, options);
    api->cupsFreeOptions(count, options);
    if (job == 0) {
      why = std::string("CUPS refused the job: ") + api->cupsLastErrorString();
      return false;
    }
    bool sent = api->cupsStartDocument(c.http, c.dest->name, job, title_text.c_str(),
                                       CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE &&
                api->cupsWriteRequestData(c.http, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
    // The document must be finished even after a failed write, to read the
    // server's answer.
    bool finished = api->cupsFinishDocument(c.http, c.dest->name) == IPP_STATUS_OK;
    if (sent && finished) return true;
    why = std::string("CUPS did not take the job: ") + api->cupsLastErrorString();
    api->cupsCancelJob2(c.http, c.dest->name, job, 0);
    return false;
  }

  void abandon() override {}
  bool refusal_passes() const override { return passing_; }

 private:
  const char* server() const { return server_.empty() ? api->cupsServer() : server_.c_str(); }

  const Cups* api = nullptr;  // set by the first connect

  bool connect(Connection& c, std::string& why) {
    api = cups_library(why);
    if (api == nullptr) return false;
    c.api = api;
    // libcups would ask for a password on the terminal, under the full
    // screen; a server that wants one refuses the job instead.
    api->cupsSetPasswordCB2(no_password, nullptr);
    c.http = api->httpConnect2(server(), api->ippPort(), nullptr, AF_UNSPEC, api->cupsEncryption(),
                               1, kConnectMilliseconds, nullptr);
    if (c.http == nullptr) {
      why = std::string("no CUPS server answers at ") + server();
      return false;
    }
    c.dest = api->cupsGetNamedDest(c.http, queue_.empty() ? nullptr : queue_.c_str(),
                                   instance_.empty() ? nullptr : instance_.c_str());
    if (c.dest != nullptr) return true;
    if (api->cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE &&
        api->cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
      why = std::string("CUPS at ") + server() + " did not answer: " + api->cupsLastErrorString();
    } else if (queue_.empty()) {
      why = "CUPS has no default printer";
    } else {
      why = "CUPS has no printer " + queue_ + (instance_.empty() ? "" : "/" + instance_);
    }
    return false;
  }

  bool accepting(const Connection& c, std::string& why) {
    const char* value =
        api->cupsGetOption("printer-is-accepting-jobs", c.dest->num_options, c.dest->options);
    if (value == nullptr || std::strcmp(value, "false") != 0) return true;
    why = std::string("the CUPS printer ") + c.dest->name + " is not accepting jobs";
    passing_ = true;
    return false;
  }

  std::string queue_;
  std::string instance_;
  std::string server_;
  std::chrono::steady_clock::time_point next_try_{};
  std::string last_refusal_;
  bool passing_ = false;  // the last refusal was a queue not accepting jobs
};

}  // namespace

std::unique_ptr<PageSink> make_cups_sink(std::string queue, std::string server) {
  return std::make_unique<CupsSink>(std::move(queue), std::move(server));
}

}  // namespace tal::pc
