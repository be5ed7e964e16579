/*
 * Builds invocations that call a member function on an Element, held as a raw pointer; Autorelease
 * runs before the return, so callers get a pointer they do not own.
 */
#include "framework/script/Invocation.h"

namespace wf
{

InvocationImplVoid<Element>* MakeInvocation(Element* target, void (Element::*function)())
{
    InvocationImplVoid<Element>* invocation = new InvocationImplVoid<Element>(target, function);
    invocation->Autorelease();
    return invocation;
}

InvocationImplArg<Element, float>* MakeInvocationArg(Element* target, void (Element::*function)(float))
{
    InvocationImplArg<Element, float>* invocation = new InvocationImplArg<Element, float>(target, function);
    invocation->Autorelease();
    return invocation;
}

} // namespace wf
