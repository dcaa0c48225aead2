// Answers to requests of the app scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <span>
#include <string>
#include <string_view>

#include "bridge/answer_store.hpp"

namespace tessarel::host::gtk {

// Answers 200 with `bytes` (moved into the response, not copied) and the content type, also as
// HTTP headers so that the page's fetch() sees them. `allow_origin`, when given, lets that
// origin read the answer across origins. An HTML document also gets the page's content security
// policy.
void finish_with_bytes(WebKitURISchemeRequest* request, std::string&& bytes,
                       std::string_view content_type, std::string_view allow_origin = {});

// The same for a piece of a stored answer, kept alive by the piece while the web view reads it.
void finish_with_piece(WebKitURISchemeRequest* request, bridge::AnswerPiece piece,
                       std::string_view content_type, std::string_view allow_origin = {});

// The same for bytes that live as long as the program (the asset store's), handed over uncopied.
void finish_with_static_bytes(WebKitURISchemeRequest* request, std::span<const unsigned char> bytes,
                              std::string_view content_type);

// Fails the request with `message`.
void fail_request(WebKitURISchemeRequest* request, const std::string& message);

}  // namespace tessarel::host::gtk
