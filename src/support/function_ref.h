#pragma once

#include <type_traits>
#include <utility>

namespace velmora {

template <class Signature>
class FunctionRef;

// A callable passed down a call. It refers to the caller's lambda without owning it, so it must not be stored.
template <class Result, class... Args>
class FunctionRef<Result(Args...)> {
 public:
  template <class Callable>
  requires(!std::is_same_v<std::decay_t<Callable>, FunctionRef> && std::is_invocable_r_v<Result, Callable&, Args...>)
      FunctionRef(Callable&& callable)  // NOLINT: implicit by design
      : callable_((void*)&callable), invoke_([](void* target, Args... args) -> Result {
          return static_cast<Result>((*(std::remove_reference_t<Callable>*)target)(std::forward<Args>(args)...));
        }) {}

  Result operator()(Args... args) const { return invoke_(callable_, std::forward<Args>(args)...); }

 private:
  void* callable_;
  Result (*invoke_)(void*, Args...);
};

}  // namespace velmora
