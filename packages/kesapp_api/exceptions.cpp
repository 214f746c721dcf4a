#include "exceptions.h"

namespace kesapp_api {

// Out-of-line destructors anchor each class's type information in this
// library, so a catch in another library matches it.
KesappApiException::KesappApiException(const std::string &what)
    : std::runtime_error(what)
{ }
KesappApiException::~KesappApiException() = default;

HttpException::HttpException(const std::string &what)
    : KesappApiException(what)
{ }
HttpException::~HttpException() = default;

HttpRequestFailure::HttpRequestFailure(int status, const std::string &what)
    : KesappApiException(what)
    , m_status(status)
{ }
HttpRequestFailure::~HttpRequestFailure() = default;

JsonDecodeException::JsonDecodeException(const std::string &what)
    : KesappApiException(what)
{ }
JsonDecodeException::~JsonDecodeException() = default;

JsonDeserializationException::JsonDeserializationException(const std::string &what)
    : KesappApiException(what)
{ }
JsonDeserializationException::~JsonDeserializationException() = default;

} // namespace kesapp_api
