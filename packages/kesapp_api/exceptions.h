#pragma once

#include <stdexcept>
#include <string>

namespace kesapp_api {

// Every error the search client raises derives from this one, so callers can
// fold them together without catching unrelated failures.
class KesappApiException : public std::runtime_error
{
public:
    explicit KesappApiException(const std::string &what);
    ~KesappApiException() override;
};

// The request itself failed: no connection, refused connection, TLS failure,
// a transfer broken off before the answer was complete.
class HttpException : public KesappApiException
{
public:
    explicit HttpException(const std::string &what);
    ~HttpException() override;
};

// The service answered, with a status other than 200. The body is not read.
class HttpRequestFailure : public KesappApiException
{
public:
    HttpRequestFailure(int status, const std::string &what);
    ~HttpRequestFailure() override;

    int status() const { return m_status; }

private:
    int m_status;
};

// The body is not text in its declared character set, or not JSON.
class JsonDecodeException : public KesappApiException
{
public:
    explicit JsonDecodeException(const std::string &what);
    ~JsonDecodeException() override;
};

// The body is JSON but not a search result.
class JsonDeserializationException : public KesappApiException
{
public:
    explicit JsonDeserializationException(const std::string &what);
    ~JsonDeserializationException() override;
};

} // namespace kesapp_api
