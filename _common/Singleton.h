#pragma once
// The process-wide instance of a manager: created by the first getInstance() (on the main
// thread, before any worker uses it) and kept until the process ends. The base constructor
// records the object, so code run by T's constructor can already reach getInstance().
template <class T> class Singleton {
public:
    static T* getInstance() {
        if (!_instance) new T();
        // Converted on use: while the base is being built the object is not a T yet.
        return static_cast<T*>(_instance);
    }
    // The instance, or null before the first getInstance().
    static T* getInstanceIfCreated() { return static_cast<T*>(_instance); }

protected:
    Singleton() { _instance = this; }
    virtual ~Singleton() { _instance = nullptr; }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline Singleton* _instance = nullptr;
};
