// Signing a copy of a document with a certificate: the signature goes into an
// incremental update after the document's bytes, so whatever was signed
// before stays signed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/ops/tool_outcome.h"
#include "protocol/tools.h"

namespace brisvel {

class OpContext;

// Posts a timestamp query to `url` and returns the answer's body, or why
// there is none.
using TimestampTransport = std::function<std::variant<std::vector<uint8_t>, std::string>(
    const std::string& url, const std::vector<uint8_t>& query)>;

// Whether `url` may be asked for a timestamp: http or https, nothing else.
bool acceptable_timestamp_url(const std::string& url);

// The transport the program uses: curl, over http or https only, 20 seconds
// at most, the answer capped before anything reads it.
std::variant<std::vector<uint8_t>, std::string> post_timestamp_query(
    const std::string& url, const std::vector<uint8_t>& query);

// The "Sign" job. The job's password is wiped whatever happens.
ToolOutcome run_sign_document(OpContext& context, SignDocument& job,
                              const TimestampTransport& transport);
// The same, timestamped through post_timestamp_query.
ToolOutcome handle(OpContext& context, SignDocument& job);

}  // namespace brisvel
