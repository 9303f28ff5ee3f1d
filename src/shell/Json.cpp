/*
 * Turns text into ASCII JSON and reads untrusted JSON without exceptions. Incoming bytes pass a
 * size limit, then a parse that only counts nesting, and only then the parse that builds the
 * document. The typed getters share one member search and leave their output untouched when they
 * return false.
 */
#include "shell/Json.h"

#include <limits>

#include "shell/Codec.h"

namespace hw {
namespace {

// Checks nesting without building anything; stops at the first level too deep.
class DepthCheck : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  // Counts open containers, not all containers: siblings do not add up, because each end event
  // takes one off. The 32nd open level passes; the 33rd returns false, which stops the parse.
  bool start_object(std::size_t) override { return ++fDepth <= kMaxJsonDepth; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --fDepth, true; }
  bool start_array(std::size_t) override { return ++fDepth <= kMaxJsonDepth; }
  bool end_array() override { return --fDepth, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  int fDepth = 0;
};

// The pointer refers into the object, so it is valid only while that object lives unchanged.
const Json* Member(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

Json JsonValue(std::wstring_view text) { return Json(ToUtf8(text)); }

std::string JsonDump(const Json& doc) {
  // Strings are built from valid UTF-8 only; "replace" keeps a stray byte from throwing.
  return doc.dump(-1, ' ', true, nlohmann::detail::error_handler_t::replace);
}

std::string JsonQuote(std::wstring_view text) { return JsonDump(JsonValue(text)); }

std::optional<Json> ParseJsonAnswer(std::string_view bytes, std::size_t maxBytes) {
  if (bytes.size() > maxBytes) return std::nullopt;
  DepthCheck check;
  // The strict flag (true) refuses trailing text after the document; the last flag (false) refuses
  // comments.
  if (!Json::sax_parse(bytes, &check, nlohmann::detail::input_format_t::json, true, false)) return std::nullopt;
  Json doc = Json::parse(bytes, nullptr, false);
  if (doc.is_discarded()) return std::nullopt;
  return doc;
}

// A member holding JSON null counts as present here, while both getters refuse it.
bool JsonHas(const Json& object, const char* name) { return Member(object, name) != nullptr; }

bool JsonGetInt(const Json& object, const char* name, int& out) {
  const Json* v = Member(object, name);
  if (!v) return false;
  // Unsigned must come first, since is_number_integer is also true for unsigned values. Read as
  // signed, 18446744073709551615 would become -1 and pass the range test below.
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (!v->is_number_integer()) return false;
  const auto i = v->get<std::int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(i);
  return true;
}

bool JsonGetText(const Json& object, const char* name, std::wstring& out) {
  const Json* v = Member(object, name);
  if (!v || !v->is_string()) return false;
  out = FromUtf8(v->get_ref<const std::string&>());
  return true;
}

}  // namespace hw
