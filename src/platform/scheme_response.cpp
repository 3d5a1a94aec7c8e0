#include "scheme_response.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <thread>
#include <utility>

namespace pernoka {
namespace {

// A memory stream over the answer's bytes whose first asynchronous reads complete early: WebKit
// pulls a response 8 KiB per read, one main-loop turn each, at idle priority, so even a small
// answer would wait behind the main loop's default work.
constexpr gsize kHeadBytes = 64 * 1024;

struct AnswerStream {
  GInputStream parent;
  GBytes *bytes;
  gsize offset;
};
struct AnswerStreamClass {
  GInputStreamClass parent_class;
};

GType answer_stream_get_type();
G_DEFINE_TYPE(AnswerStream, answer_stream, G_TYPE_INPUT_STREAM)

gssize answer_stream_read(GInputStream *stream, void *buffer, gsize count, GCancellable *, GError **) {
  auto *self = reinterpret_cast<AnswerStream *>(stream);
  gsize size = 0;
  const auto *data = static_cast<const guint8 *>(g_bytes_get_data(self->bytes, &size));
  gsize n = std::min(count, size - self->offset);
  if (n) memcpy(buffer, data + self->offset, n);
  self->offset += n;
  return static_cast<gssize>(n);
}

void answer_stream_read_async(GInputStream *stream, void *buffer, gsize count, int io_priority,
                              GCancellable *cancellable, GAsyncReadyCallback callback, gpointer user_data) {
  GTask *task = g_task_new(stream, cancellable, callback, user_data);
  // The first reads (a whole answer, for nearly every request) ahead of everything; the rest of a
  // large answer at the priority WebKit asks for, taking turns with its messages and with input.
  const bool head = reinterpret_cast<AnswerStream *>(stream)->offset < kHeadBytes;
  g_task_set_priority(task, head ? G_PRIORITY_HIGH : io_priority);
  g_task_return_int(task, answer_stream_read(stream, buffer, count, cancellable, nullptr));
  g_object_unref(task);
}

gssize answer_stream_read_finish(GInputStream *, GAsyncResult *result, GError **error) {
  return g_task_propagate_int(G_TASK(result), error);
}

gboolean answer_stream_close(GInputStream *, GCancellable *, GError **) { return TRUE; }

void answer_stream_finalize(GObject *object) {
  g_bytes_unref(reinterpret_cast<AnswerStream *>(object)->bytes);
  G_OBJECT_CLASS(answer_stream_parent_class)->finalize(object);
}

void answer_stream_class_init(AnswerStreamClass *klass) {
  G_OBJECT_CLASS(klass)->finalize = answer_stream_finalize;
  GInputStreamClass *s = G_INPUT_STREAM_CLASS(klass);
  s->read_fn = answer_stream_read;
  s->read_async = answer_stream_read_async;
  s->read_finish = answer_stream_read_finish;
  s->close_fn = answer_stream_close;
}

void answer_stream_init(AnswerStream *self) {
  self->bytes = nullptr;
  self->offset = 0;
}

GInputStream *answer_stream_new(GBytes *bytes) {
  auto *self = static_cast<AnswerStream *>(g_object_new(answer_stream_get_type(), nullptr));
  self->bytes = g_bytes_ref(bytes);
  return G_INPUT_STREAM(self);
}

void finish_with(WebKitURISchemeRequest *request, int status, const std::string &content_type, GBytes *bytes,
                 const HeaderList &headers) {
  GInputStream *stream = answer_stream_new(bytes);
  WebKitURISchemeResponse *response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders *h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(h, "Content-Type", content_type.c_str());
  for (const auto &[name, value] : headers) soup_message_headers_append(h, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, h); // takes h
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// GBytes over an owned buffer, without a copy.
template <class Buffer>
GBytes *bytes_owning(Buffer body) {
  auto *owned = new Buffer(std::move(body));
  return g_bytes_new_with_free_func(owned->data(), owned->size(), [](gpointer p) { delete static_cast<Buffer *>(p); },
                                    owned);
}

} // namespace

void finish_request(WebKitURISchemeRequest *request, int status, const std::string &content_type, Bytes body,
                    HeaderList headers) {
  finish_with(request, status, content_type, bytes_owning(std::move(body)), headers);
}

void finish_request(WebKitURISchemeRequest *request, int status, const std::string &content_type, std::string body,
                    HeaderList headers) {
  finish_with(request, status, content_type, bytes_owning(std::move(body)), headers);
}

namespace {

// A piece of a body being read, mapped on its own so that releasing it returns its memory to the
// system at once (the allocator would keep freed pieces of this size for later use).
class Chunk {
 public:
  explicit Chunk(std::size_t size)
      : data_(static_cast<std::uint8_t *>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))),
        size_(size) {
    if (data_ == MAP_FAILED) throw std::bad_alloc();
  }
  ~Chunk() { release(); }
  Chunk(Chunk &&other) noexcept : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  Chunk(const Chunk &) = delete;
  Chunk &operator=(const Chunk &) = delete;
  Chunk &operator=(Chunk &&) = delete;

  std::uint8_t *data() const { return data_; }
  std::size_t size() const { return size_; }
  void release() {
    if (data_) ::munmap(data_, size_);
    data_ = nullptr;
  }

 private:
  std::uint8_t *data_;
  std::size_t size_;
};

// One body being read: pieces filled in place and joined at the end, each released as soon as it
// is copied, so that the host holds the body about once.
struct BodyRead {
  WebKitURISchemeRequest *request = nullptr;
  GInputStream *stream = nullptr;
  std::vector<Chunk> chunks;
  std::size_t filled = 0; // of the last chunk
  std::function<void(Bytes, std::string)> done;
};

constexpr std::size_t kFirstChunk = std::size_t{256} << 10;
constexpr std::size_t kChunk = std::size_t{4} << 20;

Bytes joined(BodyRead &state) {
  std::size_t total = state.filled;
  for (std::size_t i = 0; i + 1 < state.chunks.size(); ++i) total += state.chunks[i].size();
  Bytes out;
  out.reserve(total);
  for (std::size_t i = 0; i < state.chunks.size(); ++i) {
    Chunk &c = state.chunks[i];
    const std::size_t used = i + 1 == state.chunks.size() ? state.filled : c.size();
    out.insert(out.end(), c.data(), c.data() + used);
    c.release();
  }
  return out;
}

void deliver(std::unique_ptr<BodyRead> state, Bytes body, std::string failure) {
  auto done = std::move(state->done);
  WebKitURISchemeRequest *request = state->request;
  done(std::move(body), std::move(failure));
  if (request) g_object_unref(request);
}

// A body of one chunk is handed over at once; the chunks of a larger one are joined on a thread of
// their own (a copy of hundreds of megabytes would hold the main loop), then handed over on the
// main thread.
void finish(std::unique_ptr<BodyRead> state, GError *error) {
  std::string failure = error ? std::string("не удалось прочитать тело запроса: ") + error->message : "";
  if (error) g_error_free(error);
  g_object_unref(state->stream);
  if (!failure.empty() || state->chunks.size() == 1) {
    Bytes body = failure.empty() ? joined(*state) : Bytes{};
    return deliver(std::move(state), std::move(body), std::move(failure));
  }
  std::thread([state = std::move(state)]() mutable {
    struct Joined {
      std::unique_ptr<BodyRead> state;
      Bytes body;
    };
    auto *result = new Joined{std::move(state), {}};
    result->body = joined(*result->state);
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto *r = static_cast<Joined *>(data);
          deliver(std::move(r->state), std::move(r->body), {});
          return G_SOURCE_REMOVE;
        },
        result, [](gpointer data) { delete static_cast<Joined *>(data); });
  }).detach();
}

void read_next(std::unique_ptr<BodyRead> state);

void on_body_chunk(GObject *source, GAsyncResult *result, gpointer data) {
  std::unique_ptr<BodyRead> state(static_cast<BodyRead *>(data));
  GError *error = nullptr;
  gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  if (n <= 0) return finish(std::move(state), n < 0 ? error : nullptr);
  state->filled += static_cast<std::size_t>(n);
  read_next(std::move(state));
}

void read_next(std::unique_ptr<BodyRead> state) {
  if (state->filled == state->chunks.back().size()) {
    state->chunks.emplace_back(kChunk);
    state->filled = 0;
  }
  Chunk &chunk = state->chunks.back();
  BodyRead *raw = state.get();
  g_input_stream_read_async(raw->stream, chunk.data() + raw->filled, chunk.size() - raw->filled, G_PRIORITY_DEFAULT,
                            nullptr, on_body_chunk, state.release());
}

} // namespace

void read_request_body_async(WebKitURISchemeRequest *request, std::function<void(Bytes, std::string)> done) {
  GInputStream *stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) {
    done(Bytes{}, {});
    return;
  }
  auto state = std::make_unique<BodyRead>();
  state->stream = stream;
  state->done = std::move(done);
  state->chunks.emplace_back(kFirstChunk);
  // The first chunk is read at once: most bodies end within it, and a turn of the main loop per
  // read would cost a small request more than the read does.
  Chunk &first = state->chunks.front();
  for (;;) {
    GError *error = nullptr;
    gssize n = g_input_stream_read(stream, first.data() + state->filled, first.size() - state->filled, nullptr, &error);
    if (n <= 0) return finish(std::move(state), n < 0 ? error : nullptr);
    state->filled += static_cast<std::size_t>(n);
    if (state->filled == first.size()) break;
  }
  g_object_ref(request);
  state->request = request;
  read_next(std::move(state));
}

} // namespace pernoka
