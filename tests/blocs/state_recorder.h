/*
 * Subscribes to a processor at construction and appends each announced state to a vector, so
 * states, names and at follow announcement order. names() turns each state into its alternative's
 * demangled type name for short list comparisons.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <variant>
#include <vector>

// Records every state a processor announces, in order, with the names of
// their types for compact comparisons ("AlbumLoading", "AlbumLoaded").
template <typename State> class StateRecorder
{
public:
    template <typename B> explicit StateRecorder(B &bloc)
    {
        bloc.listen(&m_context, [this](const State &s) { m_states.push_back(s); });
    }

    const std::vector<State> &states() const { return m_states; }
    int size() const { return int(m_states.size()); }

    QStringList names() const
    {
        QStringList out;
        for (const State &s : m_states)
            out << nameOf(s);
        return out;
    }

    // std::get throws if the state at i holds another alternative, and vector::at throws on a bad
    // index.
    template <typename S> const S &at(int i) const { return std::get<S>(m_states.at(std::size_t(i))); }
    template <typename S> const S &last() const { return std::get<S>(m_states.back()); }

    static QString nameOf(const State &s)
    {
        return std::visit(
            [](const auto &alt) {
                int status = 0;
                // The demangled buffer is released with std::free; when demangling fails (status
                // not 0) the raw typeid name is used instead.
                std::unique_ptr<char, void (*)(void *)> name(
                    abi::__cxa_demangle(typeid(alt).name(), nullptr, nullptr, &status), std::free);
                return QString::fromLatin1(status == 0 ? name.get() : typeid(alt).name());
            },
            s);
    }

private:
    QObject m_context;
    std::vector<State> m_states;
};
