// The page printer as the printer behind the first parallel port: bytes go
// into the model of the line printer, and each job, when it ends, becomes a
// PDF file or a CUPS job. A target that cannot take the job makes the
// printer not ready; one that will not take it by waiting (a file that
// cannot be created, no CUPS server, no such queue) has failed the job,
// which then ends.
#include "pc/printer/pdf_pages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/files/posix.h"
#include "pc/machine.h"

namespace tal::pc {

std::string numbered_path(const std::string& path, int n) {
  if (n <= 1) return path;
  std::string suffix = "-" + std::to_string(n);
  size_t name_start = path.rfind('/');
  name_start = name_start == std::string::npos ? 0 : name_start + 1;
  size_t dot = path.rfind('.');
  // A name's leading dot (".pdf") begins no extension.
  if (dot == std::string::npos || dot <= name_start) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

namespace {

// A name beside PATH is looked for this far before giving up.
constexpr int kMaxNumberedFiles = 9999;

class PdfFileSink final : public PageSink {
 public:
  explicit PdfFileSink(std::string path) : path_(std::move(path)) {}
  ~PdfFileSink() override { abandon(); }

  // The file is created here, at the job's start, so a path that cannot be
  // written shows before anything is printed, and the name is taken before
  // another program can take it.
  bool open(std::string& why) override {
    if (fd_ >= 0) return true;
    if (path_.empty()) {
      why = "TAL_PRINTER=pdf: names no file";
      return false;
    }
    for (int n = 1; n <= kMaxNumberedFiles; ++n) {
      std::string name = numbered_path(path_, n);
      int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        fd_ = fd;
        name_ = name;
        return true;
      }
      if (errno != EEXIST) {
        why = "cannot create " + name + ": " + std::strerror(errno);
        return false;
      }
    }
    why = "no free file name is left beside " + path_;
    return false;
  }

  bool deliver(const std::string& pdf, std::string_view, const PageSetup&,
               std::string& why) override {
    if (fd_ < 0 && !open(why)) return false;
    bool written = write_all(fd_, pdf) == 0;
    int error = errno;
    if (::close(fd_) != 0 && written) {
      written = false;
      error = errno;
    }
    fd_ = -1;
    if (!written) {
      why = "cannot write " + name_ + ": " + std::strerror(error);
      ::unlink(name_.c_str());
    }
    return written;
  }

  void abandon() override {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(name_.c_str());
    fd_ = -1;
  }

 private:
  std::string path_;
  std::string name_;  // the file taken for the running job
  int fd_ = -1;
};

// Not selected, in error: the system holds the job until ESCAPE.
constexpr uint8_t kNotReady = kPrinterIoError;

class PagePrinter final : public PrinterDevice {
 public:
  PagePrinter(PageSetupResult setup, std::unique_ptr<PageSink> sink)
      : setup_(std::move(setup)), sink_(std::move(sink)) {}

  uint8_t status() override {
    if (!setup_.error.empty()) {
      not_ready_ = setup_.error;
      return kNotReady;
    }
    if (!ready_) {
      std::string why;
      if (!sink_->open(why)) {
        not_ready_ = why;
        return kNotReady;
      }
      ready_ = true;
    }
    return kPrinterReady;
  }

  // The first title of a job holds: a batch announced as such stays "tal
  // batch" when each of its checks announces itself too.
  void begin_job(std::string_view title) override {
    if (title_.empty()) title_ = title;
  }

  void write(uint8_t byte) override { feed_page_job(job_, setup_.setup, byte); }

  bool end_job() override {
    std::string title = title_.empty() ? infer_job_title(job_) : title_;
    bool delivered = true;
    if (job_.last_inked_page >= 0) {
      std::string why;
      delivered = deliver(title, why);
      if (!delivered) failures_.push_back(title + " was not printed: " + why);
    } else if (ready_) {
      sink_->abandon();  // interrupted before anything was printed
    } else if (!not_ready_.empty()) {
      failures_.push_back(title + " was not printed: " + not_ready_);
      delivered = false;
    }
    job_ = PageJob{};
    ready_ = false;
    not_ready_.clear();
    title_.clear();
    return delivered;
  }

  std::vector<std::string> failures() override { return failures_; }

  // A setting that cannot be read, a file that cannot be created, no CUPS
  // server or no such queue: waiting would not print the job.
  bool failed() override {
    return !setup_.error.empty() || (!ready_ && !not_ready_.empty() && !sink_->refusal_passes());
  }

 private:
  bool deliver(const std::string& title, std::string& why) {
    if (!setup_.error.empty()) {
      why = setup_.error;
      return false;
    }
    if (!ready_ && !sink_->open(why)) return false;
    ready_ = true;
    std::string pdf = render_pdf(job_, setup_.setup, title, why);
    if (pdf.empty()) {
      sink_->abandon();
      return false;
    }
    return sink_->deliver(pdf, title, setup_.setup, why);
  }

  PageSetupResult setup_;
  std::unique_ptr<PageSink> sink_;
  PageJob job_;
  bool ready_ = false;     // the sink has taken the running job
  std::string not_ready_;  // why it could not, when it last said no
  std::string title_;      // as announced for the running job
  std::vector<std::string> failures_;
};

}  // namespace

std::unique_ptr<PageSink> make_pdf_file_sink(std::string path) {
  return std::make_unique<PdfFileSink>(std::move(path));
}

std::unique_ptr<PrinterDevice> make_page_printer(std::string_view setting,
                                                 const PageSetupResult& setup,
                                                 std::string cups_server) {
  std::unique_ptr<PageSink> sink;
  if (setting.starts_with("pdf:")) {
    sink = make_pdf_file_sink(std::string(setting.substr(4)));
  } else if (setting.starts_with("lp:")) {
    sink = make_cups_sink(std::string(setting.substr(3)), std::move(cups_server));
  } else {
    return nullptr;
  }
  return std::make_unique<PagePrinter>(setup, std::move(sink));
}

std::unique_ptr<PrinterDevice> make_page_printer(std::string_view setting) {
  return make_page_printer(
      setting, read_page_setup(std::getenv("TAL_PAPER"), std::getenv("TAL_PRINT_OFFSET")));
}

}  // namespace tal::pc
