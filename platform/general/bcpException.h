#pragma once

#include <exception>
#include <string>
#include <utility>

// The exception record of the client libraries: every failure of the network
// client and of this system travels as one of these, by value.
class bcpException : public std::exception {
public:
    static constexpr int AssertionCode = -777;

    bcpException();
    bcpException(std::string description, int code, std::string file, int line, std::string repositoryVersion);

    const std::string& getDescription() const { return m_description; }
    int getCode() const { return m_code; }
    const std::string& getFile() const { return m_file; }
    int getLine() const { return m_line; }
    const std::string& getBuild() const { return m_build; }
    const std::string& getRepositoryVersion() const { return m_repositoryVersion; }

    // True for a failed internal assertion (code -777).
    bool isAssertion() const { return m_code == AssertionCode; }

    const char* what() const noexcept override { return m_description.c_str(); }

private:
    std::string m_description;
    int m_code = 0;
    std::string m_file;
    int m_line = 0;
    std::string m_build;
    std::string m_repositoryVersion;
};

// Declares the nested X::Exception of the class it stands in.
#define TVC_EXCEPTION                                                                                                  \
    class Exception : public bcpException {                                                                            \
    public:                                                                                                            \
        Exception(std::string description, int code, std::string file, int line, std::string revision)                 \
            : bcpException(std::move(description), code, std::move(file), line, std::move(revision)) {}                \
    }
