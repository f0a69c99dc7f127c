// Scoped save-and-restore of a variable: the value it is given holds until the end of the scope,
// however the scope is left, and the value it had comes back then.
#pragma once

#include <utility>

template <class T>
class TemporaryChange {
 public:
  TemporaryChange(T& variable, T value) : m_variable(variable), m_old(std::move(variable))
  {
    m_variable = std::move(value);
  }
  ~TemporaryChange() { m_variable = std::move(m_old); }
  TemporaryChange(const TemporaryChange&) = delete;
  TemporaryChange& operator=(const TemporaryChange&) = delete;

 private:
  T& m_variable;
  T m_old;
};
