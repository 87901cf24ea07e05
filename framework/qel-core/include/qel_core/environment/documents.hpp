#pragma once
// Documents and links the program was started with, or that the desktop asks it to open later.
// Links (texts with a URL scheme) go to the URL queue; the other paths wait in one process-wide
// queue until the app's documents handler takes them on the UI thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qel_core::documents {

using DocumentsHandler = std::shared_ptr<const std::function<void(std::vector<std::string>)>>;
using LinkSink = std::function<void(std::string)>;

// The documents and links named on the command line, in argument order; the command line is read
// once per process, so every later call answers an empty list.
std::vector<std::string> open_files_from_args();

// The selection rule over the arguments after the program path.
std::vector<std::string> documents_from_args(const std::vector<std::string>& args);

// Any thread: links go to the URL queue, the rest is queued as one batch and the UI thread is
// woken to deliver it.
void post_open_files(std::vector<std::string> paths);

// UI thread: hands the queued batches, oldest first, to the documents handler; without a handler
// they stay queued.
void deliver_pending_documents();

bool looks_like_url(std::string_view text);

// Installs (or, with null, removes) this thread's documents handler.
void set_documents_handler(DocumentsHandler handler);

// Where links go: the URL queue installs itself here (process-wide). Links posted before it is
// installed are kept and handed over when it is.
void set_link_sink(LinkSink sink);

// The number of batches waiting (for diagnostics and tests).
std::size_t pending_batch_count();

}  // namespace qel_core::documents
